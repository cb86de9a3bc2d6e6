// vorlix-samples: writes a few synthetic JPEG pictures (colour bars, a
// gradient, rings, a grey picture) so that demos and manual checks have
// pictures of known content without any file from outside.
//   vorlix-samples DIR [WIDTH HEIGHT]   (DIR is created when missing)
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "process_start.h"

namespace {

using PixelFunction = void (*)(int x, int y, int width, int height, unsigned char* rgb);

// At width 800 a bar is 100 pixels wide: x = 799 gives 6392 / 800 = 7, the last entry. Any x below
// the width stays inside the table.
void ColourBars(int x, int, int width, int, unsigned char* rgb) {
  static const unsigned char bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                           {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
  const unsigned char* c = bars[(x * 8) / width];
  rgb[0] = c[0], rgb[1] = c[1], rgb[2] = c[2];
}

// Dividing by the side less one lets the last column and row reach exactly 255; main's minimum of
// 8 pixels keeps the divisor above zero.
void Gradient(int x, int y, int width, int height, unsigned char* rgb) {
  rgb[0] = (unsigned char)(255 * x / (width - 1));
  rgb[1] = (unsigned char)(255 * y / (height - 1));
  rgb[2] = (unsigned char)(255 - 255 * x / (width - 1));
}

// The cosine moves t between 0 and 1, so red stays in 40 to 240, green in 0 to 90 and blue in 50
// to 200, all within a byte. A ring repeats about every 57 pixels (2 pi * 9).
void Rings(int x, int y, int width, int height, unsigned char* rgb) {
  double dx = x - width / 2.0, dy = y - height / 2.0;
  double d = std::sqrt(dx * dx + dy * dy);
  double t = 0.5 + 0.5 * std::cos(d / 9.0);
  rgb[0] = (unsigned char)(40 + 200 * t);
  rgb[1] = (unsigned char)(90 * t);
  rgb[2] = (unsigned char)(200 - 150 * t);
}

// Squares of 40 pixels: (0,0) is dark, (40,0) light, (40,40) dark again. The three channels are
// equal, so WriteJpeg loses nothing by keeping only the first for a grey file.
void Checker(int x, int y, int, int, unsigned char* rgb) {
  unsigned char v = ((x / 40 + y / 40) % 2) ? 230 : 25;
  rgb[0] = rgb[1] = rgb[2] = v;
}

bool WriteJpeg(const std::string& path, int width, int height, bool grey, PixelFunction pixel) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The handler must be in place before jpeg_create_compress, which can already report errors. The
  // standard one ends the process on a fatal error, so false from this function means that opening
  // or closing the file failed.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; the quality comes after,
  // or the defaults would replace it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // Sized for three channels; a grey picture uses only the first third.
  std::vector<unsigned char> row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char rgb[3];
      pixel(x, y, width, height, rgb);
      if (grey)
        row[x] = rgb[0];
      else
        row[3 * x] = rgb[0], row[3 * x + 1] = rgb[1], row[3 * x + 2] = rgb[2];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // libjpeg leaves closing to the caller. Buffered bytes may reach the disk only now, so a full
  // disk can first show here.
  return std::fclose(file) == 0;
}

}  // namespace

const char USAGE[] =
    "usage: vorlix-samples DIR [WIDTH HEIGHT]\n"
    "Writes four synthetic JPEG pictures (800x600 unless given) into DIR, creating it.\n";

int main(int argc, char** argv) {
  ProcessOpenStandardStreams();
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  // A width without a height is refused, and a leading dash is never taken for a directory name.
  if ((argc != 2 && argc != 4) || argv[1][0] == '-') {
    std::fputs(USAGE, stderr);
    return 2;
  }
  std::string dir = argv[1];
  int width = argc == 4 ? std::atoi(argv[2]) : 800;
  int height = argc == 4 ? std::atoi(argv[3]) : 600;
  // atoi turns text that is no number into 0, which the lower bound refuses as well.
  if (width < 8 || height < 8 || width > 8000 || height > 8000) {
    std::fprintf(stderr, "vorlix-samples: size must be 8 to 8000 pixels a side\n");
    return 2;
  }
  struct Sample {
    const char* name;
    bool grey;
    PixelFunction pixel;
  };
  const Sample samples[] = {{"01 colour bars.jpg", false, ColourBars},
                            {"02 gradient.jpg", false, Gradient},
                            {"03 rings.jpg", false, Rings},
                            {"04 checker grey.jpg", true, Checker}};
  // A directory that already exists is no error here, and with `code` given a failure is reported
  // rather than thrown.
  std::error_code code;
  std::filesystem::create_directories(dir, code);
  if (code) {
    std::fprintf(stderr, "vorlix-samples: %s: %s\n", dir.c_str(), code.message().c_str());
    return 1;
  }
  for (const Sample& s : samples) {
    const std::string path = (std::filesystem::path(dir) / s.name).string();
    if (!WriteJpeg(path, width, height, s.grey, s.pixel)) {
      std::fprintf(stderr, "vorlix-samples: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
