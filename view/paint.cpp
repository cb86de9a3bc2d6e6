// The view's painting. Erasing and painting share the work: the first erase
// request fills the client area, all of it but what the picture will cover,
// and reports it erased; later ones are
// left to default processing, which erases nothing (the class has no brush)
// and leaves fErase set, so that each later paint fills only the bands
// around the picture and never under it. That keeps the picture from
// flickering on repaint.
#include "view/paint.h"

#include <algorithm>
#include <cstring>

#include "display/convert.h"
#include "display/device_bitmap.h"
#include "display/dither_tables.h"
#include "view/caption.h"

namespace {

bool HasArea(const RECT& r) { return r.right - r.left > 0 && r.bottom - r.top > 0; }

// On a palette display, solid fills take their colour from the palette in
// the context: with the cube selected first, the background is the same cube
// colour in every fill, whether the system palette was realised yet or not.
void SelectCube(HDC dc) {
  if (cubePalette) SelectPalette(dc, cubePalette, FALSE);
}

void FillSolid(HDC dc, const RECT& area, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

// The whole frame at the scroll offset; the system clips it to the update region.
void PaintFrame(CBmp* view, HDC dc) {
  const DisplayBitmap* frame = view->frame;
  if (!frame->handle) return;  // no device bitmap could be made: nothing to show
  HDC windowDc = GetDC(view->hwnd);
  HDC memory = CreateCompatibleDC(windowDc);
  HGDIOBJ previous = SelectObject(memory, frame->handle);
  BitBlt(dc, -view->scrollX, -view->scrollY, frame->width, frame->height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
  ReleaseDC(view->hwnd, windowDc);
}

RECT PictureRect(const CBmp* view, int32_t width, int32_t height) {
  return RECT{-view->scrollX, -view->scrollY, -view->scrollX + width, -view->scrollY + height};
}

void PaintPicture(CBmp* view, const PAINTSTRUCT& paint) {
  if (view->frame) {
    if (paint.fErase)
      FillAroundPicture(paint.hdc, paint.rcPaint, PictureRect(view, view->frame->width, view->frame->height),
                        view->background);
    PaintFrame(view, paint.hdc);
    return;
  }
  DisplayMap& map = view->displayMap;
  if (paint.fErase)
    FillAroundPicture(paint.hdc, paint.rcPaint, PictureRect(view, map.displayWidth, map.displayHeight),
                      view->background);
  const RECT& u = paint.rcPaint;
  DisplayMapPaint(paint.hdc, &map, -view->scrollX, -view->scrollY,
                  TileRect{u.left, u.top, u.right - u.left, u.bottom - u.top});
}

}  // namespace

int AroundPictureBands(const RECT& update, const RECT& picture, RECT bands[4]) {
  const RECT candidates[4] = {
      {0, 0, update.right, picture.top},
      {0, picture.top, picture.left, picture.bottom},
      {picture.right, picture.top, update.right, picture.bottom},
      {0, picture.bottom, update.right, update.bottom},
  };
  int count = 0;
  for (const RECT& band : candidates)
    if (HasArea(band)) bands[count++] = band;
  return count;
}

void FillAroundPicture(HDC dc, const RECT& update, const RECT& picture, COLORREF colour) {
  RECT bands[4];
  const int count = AroundPictureBands(update, picture, bands);
  HBRUSH brush = CreateSolidBrush(colour);
  for (int i = 0; i < count; ++i) FillRect(dc, &bands[i], brush);
  DeleteObject(brush);
}

namespace {

// A top-down 24-bit picture shown at its own size without gamma: its
// converted tiles would be copies of its own rows, so the rows are drawn
// straight from the picture, as one top-down DIB, instead of being copied
// into tiles and converted again. Fills the DIB's header and first row;
// false for any other map.
bool PictureRowsAreTheTiles(const DisplayMap* map, BITMAPINFOHEADER* header, const uint8_t** bits) {
  const int32_t w = map->displayWidth, h = map->displayHeight;
  if (map->convert != ConvertBgr24 || map->gammaOn || map->bottomUp || map->sourceBytesPerPixel != 3 || w < 1 ||
      h < 1 ||
      w != map->sourceWidth || h != map->sourceHeight || !map->columns || !map->rows)
    return false;
  for (int32_t i = 0; i < w; ++i)
    if (map->columns[i] != 3 * i) return false;
  const ptrdiff_t rowBytes = (ptrdiff_t(w) * 3 + 3) & ~ptrdiff_t(3);
  for (int32_t j = 0; j < h; ++j)
    if (map->rows[j] != map->rows[0] + ptrdiff_t(j) * rowBytes) return false;
  std::memset(header, 0, sizeof *header);
  header->biSize = sizeof *header;
  header->biWidth = w;
  header->biHeight = -h;
  header->biPlanes = 1;
  header->biBitCount = 24;
  header->biCompression = BI_RGB;
  *bits = map->rows[0];
  return true;
}

}  // namespace

void DisplayMapPaint(HDC dc, DisplayMap* map, int32_t originX, int32_t originY, const TileRect& clip) {
  if (!map->convert || !map->bits) return;  // never prepared, or preparation failed
  BITMAPINFO whole{};
  const uint8_t* rows = nullptr;
  if (PictureRowsAreTheTiles(map, &whole.bmiHeader, &rows)) {
    const int64_t left = std::max<int64_t>(clip.x, originX);
    const int64_t top = std::max<int64_t>(clip.y, originY);
    const int64_t right = std::min<int64_t>(int64_t{clip.x} + clip.width, int64_t{originX} + map->displayWidth);
    const int64_t bottom = std::min<int64_t>(int64_t{clip.y} + clip.height, int64_t{originY} + map->displayHeight);
    if (clip.width <= 0 || clip.height <= 0 || right <= left || bottom <= top) return;
    const int x = int(left - originX), y = int(top - originY), w = int(right - left), h = int(bottom - top);
    const int savedMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, int(left), int(top), w, h, x, y, w, h, rows, &whole, DIB_RGB_COLORS, SRCCOPY);
    SetStretchBltMode(dc, savedMode);
    return;
  }
  bool first = true;
  int savedMode = 0;
  ForEachTile(originX, originY, map->displayWidth, map->displayHeight, clip, [&](const TileRect& t) {
    if (first) {
      first = false;
      savedMode = SetStretchBltMode(dc, COLORONCOLOR);
      if (map->palette) SelectPalette(dc, map->palette, FALSE);
    }
    map->convert(map, t.x, t.y, t.width, t.height);
    // The buffer is a bottom-up DIB VIEW_TILE lines high: the tile's rows are
    // its top `height` lines, which start at source line VIEW_TILE - height.
    StretchDIBits(dc, originX + t.x, originY + t.y, t.width, t.height, 0, VIEW_TILE - t.height, t.width, t.height,
                  map->bits, reinterpret_cast<const BITMAPINFO*>(&map->info), DIB_RGB_COLORS, SRCCOPY);
  });
  if (!first) SetStretchBltMode(dc, savedMode);
}

namespace {

// The rectangle the paint that follows covers with picture pixels, all of
// it: the frame, or the direct picture once its display map is prepared.
// False when the paint leaves the background showing everywhere.
bool PaintedPicture(const CBmp* view, RECT* picture) {
  if (view->frame) {
    if (!view->frame->handle) return false;
    *picture = PictureRect(view, view->frame->width, view->frame->height);
    return true;
  }
  const DisplayMap& map = view->displayMap;
  if (!view->bitmap || !map.convert || !map.bits || map.displayWidth < 1 || map.displayHeight < 1) return false;
  *picture = PictureRect(view, map.displayWidth, map.displayHeight);
  return true;
}

}  // namespace

LRESULT ViewEraseBackground(CBmp* view, HDC dc) {
  RECT client{};
  GetClientRect(view->hwnd, &client);
  SelectCube(dc);
  // Under the picture the fill would only be painted over: on a screen-sized
  // picture that was a whole extra pass over the window before every first
  // picture.
  RECT picture{};
  if (PaintedPicture(view, &picture))
    FillAroundPicture(dc, client, picture, view->background);
  else
    FillSolid(dc, client, view->background);
  return 1;
}

void ViewPaint(CBmp* view) {
  // A running transition draws into the window itself and invalidates the
  // whole view when it ends; until then the update region stays pending.
  if (view->inTransition) return;
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(view->hwnd, &paint);
  if (view->setLayoutProc) view->setLayoutProc(dc, LAYOUT_BITMAPORIENTATIONPRESERVED);
  SelectCube(dc);
  if (!view->bitmap && !view->frame) {
    if (paint.fErase) FillSolid(dc, paint.rcPaint, view->background);
  } else {
    PaintPicture(view, paint);
    if (!(view->state & VIEW_HIDE_CAPTION) && !view->captionText.empty() && view->captionStyle)
      DrawCaption(dc, view->captionText.c_str(), view->captionFont, view->captionStyle);
  }
  DrawOverlay(dc, view->overlay);
  EndPaint(view->hwnd, &paint);
}
