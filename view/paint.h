// Painting: the view's answer to WM_PAINT. The frame, or else the direct
// picture through the display map in 256 x 256 tiles, at the scroll offset;
// the background around the picture where the system asks for erasing; the
// caption over it, and the overlay last, on top.
#pragma once

#include <algorithm>
#include <cstdint>

#include "view/cbmp.h"

constexpr int32_t VIEW_TILE = 256;

// A rectangle as x, y, width, height (the clip and tile form, unlike RECT).
struct TileRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

// Calls tile(rect) for each tile of a display picture of displayWidth x
// displayHeight whose top-left pixel lies at (originX, originY) that meets the
// clip rectangle, row by row. rect is in display pixels.
template <class Tile>
void ForEachTile(int32_t originX, int32_t originY, int32_t displayWidth, int32_t displayHeight, const TileRect& clip,
                 Tile&& tile) {
  if (clip.width <= 0 || clip.height <= 0) return;
  const int64_t left = std::max<int64_t>(clip.x, originX);
  const int64_t top = std::max<int64_t>(clip.y, originY);
  const int64_t right = std::min<int64_t>(int64_t{clip.x} + clip.width, int64_t{originX} + displayWidth);
  const int64_t bottom = std::min<int64_t>(int64_t{clip.y} + clip.height, int64_t{originY} + displayHeight);
  if (right - left <= 0 || bottom - top <= 0) return;
  for (int64_t ty = top; ty < bottom; ty += VIEW_TILE) {
    for (int64_t tx = left; tx < right; tx += VIEW_TILE) {
      TileRect r;
      r.x = static_cast<int32_t>(tx - originX);
      r.y = static_cast<int32_t>(ty - originY);
      r.width = static_cast<int32_t>(tx + VIEW_TILE < right ? VIEW_TILE : right - tx);
      r.height = static_cast<int32_t>(ty + VIEW_TILE < bottom ? VIEW_TILE : bottom - ty);
      if (r.x + r.width >= displayWidth) r.width = displayWidth - r.x;
      if (r.y + r.height >= displayHeight) r.height = displayHeight - r.y;
      tile(r);
    }
  }
}

// The bands of the area from (0, 0) to the update rectangle's right and
// bottom edges that lie outside the picture: above, left, right, below, each
// only when it is not empty. Returns how many were written to bands.
int AroundPictureBands(const RECT& update, const RECT& picture, RECT bands[4]);

void ViewPaint(CBmp* view);
void DisplayMapPaint(HDC dc, DisplayMap* map, int32_t originX, int32_t originY, const TileRect& clip);
void FillAroundPicture(HDC dc, const RECT& update, const RECT& picture, COLORREF colour);
// Fills the client area with the background, all of it but what the picture
// painted next covers; returns 1 (erased).
LRESULT ViewEraseBackground(CBmp* view, HDC dc);
