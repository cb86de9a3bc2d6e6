// Solid fills and single pixels. A rectangle covers left <= x < right and
// top <= y < bottom: the right and bottom edges are not filled. A rectangle
// given the wrong way round is filled mirrored, as a blit with a negative
// extent is: from right + 1 up to and including left.
#include "gdi/brush.h"
#include "gdi/dc.h"

using namespace vorlix;

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  DeviceContext* dc = DcGet(handle);
  BrushObject* brush = GdiGet<BrushObject>(brushHandle);
  if (!dc || !rect || !brush) return 0;
  if (brush->hollow) return 1;
  RECT fill = *rect;
  if (fill.right < fill.left) fill = RECT{fill.right + 1, fill.top, fill.left + 1, fill.bottom};
  if (fill.bottom < fill.top) fill = RECT{fill.left, fill.bottom + 1, fill.right, fill.top + 1};
  Region area = DcDrawArea(*dc, fill);
  PixelLayout layout = DcLayout(*dc);
  const FormatOps& ops = OpsOf(layout.format);
  uint32_t pixel = ops.encode(ColourFromRef(brush->colour), layout.table);
  for (const RECT& r : area.rects())
    for (int y = r.top; y < r.bottom; ++y) ops.fill(dc->surface->row(y), r.left, r.right - r.left, pixel);
  DcDrawn(*dc, area);
  return 1;
}

COLORREF GetPixel(HDC handle, int x, int y) {
  DeviceContext* dc = DcGet(handle);
  if (!dc) return CLR_INVALID;
  Region area = DcDrawArea(*dc, RECT{x, y, x + 1, y + 1});
  if (area.empty()) return CLR_INVALID;
  PixelLayout layout = DcLayout(*dc);
  uint32_t colour;
  OpsOf(layout.format).fetch(dc->surface->row(y + dc->origin.y), x + dc->origin.x, 1, &colour, layout.table);
  return RefFromColour(colour);
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour) {
  DeviceContext* dc = DcGet(handle);
  if (!dc) return CLR_INVALID;
  Region area = DcDrawArea(*dc, RECT{x, y, x + 1, y + 1});
  if (area.empty()) return CLR_INVALID;
  PixelLayout layout = DcLayout(*dc);
  const FormatOps& ops = OpsOf(layout.format);
  uint8_t* row = dc->surface->row(y + dc->origin.y);
  ops.fill(row, x + dc->origin.x, 1, ops.encode(ColourFromRef(colour), layout.table));
  DcDrawn(*dc, area);
  uint32_t shown;
  ops.fetch(row, x + dc->origin.x, 1, &shown, layout.table);
  return RefFromColour(shown);
}
