// Small hand-made pictures for the display tests: a Bitmap record laid out as
// the image core lays out each type, over pixel bytes the test owns.
#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap.h"

struct TestPicture {
  Bitmap bitmap{};
  // bitmap.pixels points into this vector, so it must not be resized after construction, and a
  // copied TestPicture would still point to the original's bytes.
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;  // 768 bytes when attached

  TestPicture(uint16_t type, int width, int height, int alignment = 4) {
    int step = type == BITMAP_MONO || type == BITMAP_GREY || type == BITMAP_INDEXED ? 1
               : type == BITMAP_RGB || type == BITMAP_BGR                            ? 3
                                                                                     : 4;
    // Only 1 and 3 byte pixels are padded: BITMAP_BGR 5 wide at alignment 4 takes 15 bytes,
    // rounded up to 16. One-bit rows end at a whole byte, so 9 pixels take 2.
    int rowBytes = type == BITMAP_MONO ? (width + 7) / 8
                   : step == 4         ? 4 * width
                                       : alignment * ((step * width + alignment - 1) / alignment);
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bytesPerLine = rowBytes;
    bitmap.type = type;
    bitmap.bytesPerPixel = uint16_t(step);
    bitmap.bitsPerSample = 8;
    bitmap.samplesPerPixel = uint16_t(step);
    bitmap.alignment = 1;
    bitmap.colourCount = 256;
    pixels.assign(size_t(rowBytes) * height, 0);
    bitmap.pixels = pixels.data();
  }

  uint8_t* row(int r) { return pixels.data() + size_t(r) * bitmap.bytesPerLine; }
  uint8_t* pixel(int x, int r) { return row(r) + size_t(x) * bitmap.bytesPerPixel; }

  void attachPalette(int count) {
    palette.assign(768, 0);
    bitmap.palette = palette.data();
    bitmap.colourCount = int16_t(count);
  }
  // Needs attachPalette first, as the vector is empty before that. Reds, greens and blues lie in
  // three separate runs of 256, so colour 2 is at bytes 2, 258 and 514.
  void setColour(int i, uint8_t red, uint8_t green, uint8_t blue) {
    palette[i] = red;
    palette[256 + i] = green;
    palette[512 + i] = blue;
  }
};
