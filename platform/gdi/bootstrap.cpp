// First device contexts and solid fills, enough for the window manager to
// erase backgrounds. The full drawing code grows from here.
#include <algorithm>
#include <cstring>
#include <new>

#include "internal/bridge.h"
#include "windows.h"

namespace vorlix {

// Turns a logical rectangle and a brush colour into pixel writes on a surface. FillRect moves the
// rectangle by the context's origin, cuts it to the clip and the surface, converts the colour once
// with DcColourToPixel and passes each remaining row to FillSpan. On 8-bit surfaces the conversion
// depends on the shared system palette.
struct DeviceContext {
  HWND window = nullptr;
  Surface* surface = nullptr;
  POINT origin{0, 0};
  Region clip;
};

struct BrushObject {
  COLORREF colour;
};

static DeviceContext* FromHandle(HDC dc) { return reinterpret_cast<DeviceContext*>(dc); }

// The clip is copied into the context but the surface is only borrowed, so it must outlive the
// handle; DcDestroy leaves it alone. Returns null when the context cannot be allocated.
HDC DcCreateForSurface(HWND window, Surface* surface, POINT origin, const Region& clip) {
  auto* dc = new (std::nothrow) DeviceContext{window, surface, origin, clip};
  return reinterpret_cast<HDC>(dc);
}

void DcDestroy(HDC dc) { delete FromHandle(dc); }

static PALETTEENTRY g_systemPalette[256];

const PALETTEENTRY* SystemPaletteEntries() { return g_systemPalette; }

uint32_t DcColourToPixel(const Surface& surface, COLORREF colour) {
  uint32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  switch (surface.bitsPerPixel) {
    case 8: {
      int best = 0;
      // Above the largest possible distance, 3 x 255 x 255 = 195075, so entry 0 is always accepted
      // first; on a tie the lowest index stays.
      long bestDistance = 1L << 30;
      for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = g_systemPalette[i];
        long dr = long(e.peRed) - long(r), dg = long(e.peGreen) - long(g), db = long(e.peBlue) - long(b);
        long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = i;
      }
      return uint32_t(best);
    }
    case 16:
      // Packs 5-6-5 with red on top: (255, 128, 0) gives 31 << 11 | 32 << 5 = 0xFC00.
      return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    default:
      // COLORREF keeps red in its low byte; here blue goes there, so FillSpan's 24-bit case stores
      // blue first.
      return (r << 16) | (g << 8) | b;
  }
}

}  // namespace vorlix

using namespace vorlix;

HBRUSH CreateSolidBrush(COLORREF colour) {
  return reinterpret_cast<HBRUSH>(new (std::nothrow) BrushObject{colour & 0x00FFFFFF});
}

BOOL DeleteObject(HGDIOBJ object) {
  delete static_cast<BrushObject*>(object);
  return object != nullptr;
}

static void FillSpan(Surface& s, int y, int x0, int x1, uint32_t pixel) {
  uint8_t* row = s.row(y);
  switch (s.bitsPerPixel) {
    case 8:
      std::memset(row + x0, int(pixel), size_t(x1 - x0));
      break;
    case 16:
      std::fill(reinterpret_cast<uint16_t*>(row) + x0, reinterpret_cast<uint16_t*>(row) + x1, uint16_t(pixel));
      break;
    case 24:
      for (int x = x0; x < x1; ++x) {
        row[3 * x] = uint8_t(pixel), row[3 * x + 1] = uint8_t(pixel >> 8), row[3 * x + 2] = uint8_t(pixel >> 16);
      }
      break;
    case 32:
      std::fill(reinterpret_cast<uint32_t*>(row) + x0, reinterpret_cast<uint32_t*>(row) + x1, pixel);
      break;
  }
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = FromHandle(handle);
  if (!dc || !rect || !brush || !dc->surface) return 0;
  RECT target{rect->left + dc->origin.x, rect->top + dc->origin.y, rect->right + dc->origin.x,
              rect->bottom + dc->origin.y};
  Region area(target);
  area.intersect(dc->clip);
  // FillSpan checks no bounds, so this cut is what keeps its writes inside the pixel memory.
  area.intersect(dc->surface->bounds());
  uint32_t pixel = DcColourToPixel(*dc->surface, reinterpret_cast<BrushObject*>(brush)->colour);
  for (const RECT& r : area.rects())
    for (int y = r.top; y < r.bottom; ++y) FillSpan(*dc->surface, y, r.left, r.right, pixel);
  dc->surface->dirty.add(area);
  return 1;
}
