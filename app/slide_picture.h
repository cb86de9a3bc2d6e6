// Decoding the picture of one image record.
#pragma once

#include <cstdint>
#include <cstdio>

#include "image/bitmap.h"

// Decodes the JPEG stream at the current position of `file` into a new
// Bitmap that the caller owns (released with BitmapFree and free). Returns
// IMG_OK and the picture in `*picture`, or the loader's result and null.
uint16_t SlideLoadPicture(FILE* file, int bottomUp, Bitmap** picture);
