/*
 * Allocates a bitmap record and its pixels, then asks the given function for each pixel's colour,
 * row by row from y = 0.
 */
#include "tests/support/picture_fixture.h"

#include <cstdlib>

Bitmap* MakePicture(int width, int height, const std::function<COLORREF(int x, int y)>& colour) {
  Bitmap* picture = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));
  if (!picture) return nullptr;
  if (!BitmapCreate(picture, BITMAP_BGR, 4, width, height)) {
    std::free(picture);
    return nullptr;
  }
  for (int y = 0; y < height; ++y) {
    // Rows are bytesPerLine apart, which need not equal 3 * width.
    uint8_t* row = picture->pixels + size_t(y) * size_t(picture->bytesPerLine);
    for (int x = 0; x < width; ++x) {
      const COLORREF c = colour(x, y);
      row[3 * x] = GetBValue(c);
      row[3 * x + 1] = GetGValue(c);
      row[3 * x + 2] = GetRValue(c);
    }
  }
  return picture;
}
