// A surface: a rectangle of pixels that drawing goes into. A top-level
// window's surface is at the screen's depth; a DIB section is a surface over
// memory that its owner reads and writes directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "region.h"
#include "win32/gdi.h"

namespace vorlix {

struct Surface {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;      // 1, 8, 16 (5-6-5), 24 (B, G, R) or 32 (B, G, R, x)
  ptrdiff_t stride = 0;       // bytes from one row to the one below it; negative for bottom-up memory
  uint8_t* top = nullptr;     // the first byte of the top row
  std::vector<uint8_t> owned; // the pixels, when the surface owns them
  // 8-bit pixels of a screen surface are indices into the system palette;
  // 1- and 8-bit DIB sections carry their own colour table instead.
  bool devicePalette = false;
  std::vector<RGBQUAD> colours;
  Region dirty;               // screen surfaces: changed since the last present

  uint8_t* row(int y) { return top + y * stride; }
  const uint8_t* row(int y) const { return top + y * stride; }
  RECT bounds() const { return RECT{0, 0, width, height}; }
};

// Bytes in one row of a DIB of the given width and depth (padded to 4 bytes).
inline size_t DibRowBytes(int width, int bitsPerPixel) {
  return ((size_t(width) * size_t(bitsPerPixel) + 31) / 32) * 4;
}

}  // namespace vorlix
