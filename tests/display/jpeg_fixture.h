// Small JPEG streams written for a test: a picture of the given size whose
// pixel (x, y) comes from a function, encoded at the best quality into a
// temporary file that is rewound for reading.
#pragma once

#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>

// colour(x, y, rgb) fills 3 bytes red, green, blue (grey: 1 byte).
inline FILE* WriteTestJpeg(int width, int height, bool grey,
                           const std::function<void(int, int, unsigned char*)>& colour) {
  FILE* file = std::tmpfile();
  if (!file) return nullptr;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) colour(x, y, row.data() + (grey ? x : 3 * x));
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::rewind(file);
  return file;
}
