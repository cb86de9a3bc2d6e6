// Pictures made in memory for tests: a heap BITMAP_BGR record, as the view
// takes them, each pixel's colour from a function of its position.
#pragma once

#include <functional>

#include "image/bitmap.h"
#include "windows.h"

// Null when the pixels cannot be allocated. The caller (or the view it hands
// the picture to) releases it with BitmapFree and free.
Bitmap* MakePicture(int width, int height, const std::function<COLORREF(int x, int y)>& colour);
