// Device bitmaps: a picture ready for the screen, a DIB section with a small
// descriptor of its pixel layout. Pixel memory is bottom-up, rows padded to 4
// bytes, 24-bit pixels blue, green, red. The view keeps one as its frame and
// the transition engine makes more as work surfaces; whoever holds the record
// deletes `handle` and then the record.
#pragma once

#include <cstdint>

#include "image/bitmap.h"
#include "windows.h"

struct DisplayBitmap {
  HBITMAP handle;        // the DIB section; owns the pixel memory (null when it could not be made)
  int32_t bitsPerPixel;  // 24; on displays of 8 bits or fewer 8 (1 for BITMAP_MONO)
  int32_t bytesPerLine;
  int32_t width;
  int32_t height;
  uint8_t* bits;         // the section's pixel memory, never freed by itself
};

// Bits per pixel DeviceBitmapCreate chooses for a picture type on a display
// of the given depth, and the row size of that format.
int DeviceBitmapBitsPerPixel(uint16_t type, int depth);
int32_t DeviceBitmapRowBytes(int32_t width, int bitsPerPixel);

// A new DIB section at the window's depth holding the picture at width x
// height (below 1: the picture's own), scaled by nearest neighbour and, on
// palette displays, dithered into the cube. Stores the pixel memory through
// `bits`. Returns null (and stores null) when the picture is unusable or the
// section cannot be made; the picture is only read.
HBITMAP DeviceBitmapCreate(HWND window, const Bitmap* bitmap, int width, int height, void** bits, float gamma);

// DeviceBitmapCreate at the picture's own size for a display of `depth`,
// made without the window system so that any thread may call it; only for
// colour pictures on displays deeper than 8 bits (null for anything else).
HBITMAP DeviceBitmapCreateAhead(int depth, const Bitmap* bitmap, void** bits, float gamma);
