// BitBlt with SRCCOPY: a rectangle from one device context to another,
// converted to the destination's format (pixels unchanged when the formats
// agree). Only what lies inside the source surface and inside the
// destination's clip is drawn. When both sides are the same surface the
// source is read into a copy first, so overlapping moves come out right.
#include <cstring>
#include <vector>

#include "gdi/dc.h"

using namespace vorlix;

namespace {

// Copies `area` (destination surface coordinates) from the source surface,
// whose pixel (sx, sy) lands on destination pixel (sx + shiftX, sy + shiftY).
void CopyArea(const Surface& from, PixelLayout fromLayout, Surface& to, PixelLayout toLayout, const Region& area,
              int shiftX, int shiftY) {
  RowConverter convert;
  MakeRowConverter(fromLayout, toLayout, ConverterChoice::Fastest, &convert);
  // Rows go in the destination's memory order, which streams best.
  bool upward = to.stride < 0;
  for (const RECT& r : area.rects())
    for (int k = 0; k < r.bottom - r.top; ++k) {
      int y = upward ? r.bottom - 1 - k : r.top + k;
      convert(from.row(y - shiftY), r.left - shiftX, to.row(y), r.left, r.right - r.left);
    }
}

// A private copy of part of a surface, for moves within one surface.
void Snapshot(const Surface& s, const RECT& part, Surface* copy) {
  copy->bitsPerPixel = s.bitsPerPixel;
  copy->width = s.width;
  copy->height = s.height;
  size_t rowBytes = DibRowBytes(s.width, s.bitsPerPixel);
  copy->owned.assign(rowBytes * size_t(part.bottom - part.top), 0);
  copy->stride = ptrdiff_t(rowBytes);
  copy->top = copy->owned.data();  // row 0 is the part's top row
  for (int y = part.top; y < part.bottom; ++y) std::memcpy(copy->row(y - part.top), s.row(y), rowBytes);
}

}  // namespace

BOOL BitBlt(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int sourceX, int sourceY,
            DWORD rop) {
  DeviceContext* dest = DcGet(destHandle);
  DeviceContext* source = DcGet(sourceHandle);
  if (!dest || !source || rop != SRCCOPY || !dest->surface || !source->surface) return FALSE;
  if (width <= 0 || height <= 0) return TRUE;
  if (!SaneRect(x, y, width, height) || !SaneRect(sourceX, sourceY, width, height)) return FALSE;
  const Surface& from = *source->surface;
  // The source surface seen in destination logical coordinates.
  int toLogicalX = x - sourceX - source->origin.x, toLogicalY = y - sourceY - source->origin.y;
  RECT available{toLogicalX, toLogicalY, toLogicalX + from.width, toLogicalY + from.height};
  RECT wanted = RectIntersection(RECT{x, y, x + width, y + height}, available);
  Region area = DcDrawArea(*dest, wanted);
  if (area.empty()) return TRUE;
  int shiftX = toLogicalX + dest->origin.x, shiftY = toLogicalY + dest->origin.y;
  PixelLayout fromLayout = DcLayout(*source), toLayout = DcLayout(*dest);
  if (dest->surface == source->surface) {
    RECT b = area.bounds();
    Surface copy;
    RECT part{b.left - shiftX, b.top - shiftY, b.right - shiftX, b.bottom - shiftY};
    Snapshot(from, part, &copy);
    CopyArea(copy, fromLayout, *dest->surface, toLayout, area, shiftX, shiftY + part.top);
  } else {
    CopyArea(from, fromLayout, *dest->surface, toLayout, area, shiftX, shiftY);
  }
  DcDrawn(*dest, area);
  return TRUE;
}
