// The transition's work surfaces: 24-bit bottom-up DIB sections, rows padded
// to 4 bytes, that hold a frame centred on the background colour. The
// composed frame (the new picture at the size of the larger of the old and
// new frames) and the fade buffer (the old picture at that size) are both
// made this way, so that the fade can mix them byte by byte.
#pragma once

#include "display/device_bitmap.h"
#include "windows.h"

// A new surface of width x height filled with `background`, or null when it
// cannot be made (a size below 1 included). Deleted with ViewDeleteFrame.
DisplayBitmap* WorkSurfaceCreate(int width, int height, COLORREF background);
// Fills the whole surface with `background`.
void WorkSurfaceFill(DisplayBitmap* surface, COLORREF background);
// Copies `frame` into the surface, centred: at ((U - its width) / 2,
// (V - its height) / 2). A frame without a bitmap copies nothing.
void WorkSurfaceDraw(DisplayBitmap* surface, HDC compatible, const DisplayBitmap* frame);
// Copies `frame` into the surface with its top-left corner at (left, top).
void WorkSurfaceDrawAt(DisplayBitmap* surface, HDC compatible, const DisplayBitmap* frame, int left, int top);
