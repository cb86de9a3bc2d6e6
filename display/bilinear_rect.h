// Bilinear resampling of a rectangle of a picture onto a whole 24-bit target:
// the moving frames of pan and zoom. The rectangle's corners are real
// numbers, so a rectangle that moves by a fraction of a pixel moves the picture
// by that fraction, and a slow motion glides instead of stepping from pixel to
// pixel.
//
// Target pixel (i, j) takes the source at
//   u = x + (i + 1/2) w / W - 1/2,   v = y + (j + 1/2) h / H - 1/2
// (pixel centres at half-integers, W x H the target), clamped to the source's
// first and last pixel centre, and blends the four pixels around (u, v) with
// weights in 1/128 steps. A target the size of the rectangle at whole-pixel
// corners is an exact copy. The filter suits scales near 1 (the view feeds it
// a source already smoothed to about the size shown); far below 1 it would
// alias.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/device_bitmap.h"

// A picture's rows, blue, green, red (and a spare byte with 4 bytes a pixel):
// `top` is the first byte of its top line and `stride` the step in bytes to
// the line below, negative for bottom-up memory.
struct PixelRows {
  uint8_t* top;
  ptrdiff_t stride;
  int32_t width;
  int32_t height;
  int32_t bytesPerPixel;  // 3 or 4
};

// The rows of a 24-bit or 32-bit DisplayBitmap (bottom-up); empty (null top) for any other.
PixelRows PixelRowsOf(const DisplayBitmap* bitmap);

// Draws the rectangle (x, y, w, h) of `source` (3 or 4 bytes a pixel) over the
// whole of `target` (3 bytes a pixel). Nothing happens when either is empty or
// w or h is not above 0. Takes the fast path where there is one.
void BilinearStretch(const PixelRows& source, double x, double y, double w, double h, const PixelRows& target);

// The same through the plain code only, for tests to hold the fast paths to.
void BilinearStretchGeneral(const PixelRows& source, double x, double y, double w, double h,
                            const PixelRows& target);
