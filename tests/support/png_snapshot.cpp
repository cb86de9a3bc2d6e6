// PNG snapshots read through libpng's simplified interface.
#include "tests/support/png_snapshot.h"

#include <png.h>

bool ReadPng(const std::string& path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Set before PNG_IMAGE_SIZE, which works out the buffer size from it; libpng converts other
  // pixel layouts to this one.
  png.format = PNG_FORMAT_RGB;
  image.width = int(png.width);
  image.height = int(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means tightly packed rows.
  return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}
