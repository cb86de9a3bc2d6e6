// Device contexts: where drawing goes (a window's part of its top-level
// surface, the screen, or the bitmap selected into a memory DC), the clip,
// and the drawing state (brush, font, palette, colours, modes).
#pragma once

#include "gdi/bitmap.h"
#include "gdi/objects.h"
#include "gdi/pixel_formats.h"
#include "internal/region.h"
#include "internal/surface.h"

namespace vorlix {

struct DeviceContext : GdiObject {
  static constexpr GdiType kType = GdiType::Dc;
  DeviceContext() { type = kType; }
  HWND window = nullptr;
  bool memory = false;            // made by CreateCompatibleDC
  bool paletteDevice = false;     // drawing for an 8-bit palette screen
  Surface* surface = nullptr;
  POINT origin{0, 0};             // where logical (0, 0) lies on the surface
  Region clip;                    // window and screen DCs, in surface coordinates
  BitmapObject* bitmap = nullptr; // memory DCs: the selected bitmap
  HGDIOBJ bitmapHandle = nullptr;
  HGDIOBJ brush = nullptr, font = nullptr, palette = nullptr;
  bool paletteForcedBackground = false;
  COLORREF textColour = 0x000000;
  COLORREF bkColour = 0xFFFFFF;
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  DWORD layout = 0;
  ColourTable surfaceColours;     // an indexed window surface that carries its own colours
};

DeviceContext* DcGet(HDC dc);
// The selected object of a kind; a deleted one reads as the stock default.
HGDIOBJ DcCurrent(const DeviceContext& dc, GdiType type);
PixelLayout DcLayout(const DeviceContext& dc);
// The part of `rect` (logical coordinates) drawing may change, on the surface.
Region DcDrawArea(const DeviceContext& dc, const RECT& rect);
// Records that `area` (surface coordinates) was drawn.
void DcDrawn(DeviceContext& dc, const Region& area);
// Coordinates and sizes small enough that no sum of them overflows.
inline bool SaneRect(long long x, long long y, long long w, long long h) {
  constexpr long long kLimit = 1 << 28;
  return x > -kLimit && x < kLimit && y > -kLimit && y < kLimit && w < kLimit && h < kLimit;
}
// Whether a palette chosen in this DC is realised in the foreground.
bool DcIsForeground(const DeviceContext& dc);

}  // namespace vorlix
