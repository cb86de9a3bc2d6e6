// Device contexts: made by the window manager for windows and the screen
// (DcCreateForSurface), or by programs for bitmaps (CreateCompatibleDC);
// the selection of bitmaps, brushes and fonts; device facts; layout.
#include "gdi/dc.h"

#include <algorithm>
#include <new>

#include "gdi/palette.h"
#include "internal/bridge.h"
#include "internal/gdi_bridge.h"

namespace vorlix {
namespace {

// While this is null, DcIsForeground asks WindowIsForeground instead.
ForegroundQuery g_foregroundQuery = nullptr;

HGDIOBJ StockFor(GdiType type) {
  switch (type) {
    case GdiType::Brush: return GdiStock(WHITE_BRUSH);
    case GdiType::Font: return GdiStock(SYSTEM_FONT);
    case GdiType::Palette: return GdiStock(DEFAULT_PALETTE);
    default: return nullptr;
  }
}

// Fills a table from the surface's own colours, taking at most 256. Each entry is packed as
// 0xRRGGBB: red 0x12, green 0x34, blue 0x56 become 0x123456.
void TableFromSurface(const Surface& s, ColourTable* table) {
  table->count = int(std::min<size_t>(s.colours.size(), 256));
  for (int i = 0; i < table->count; ++i) {
    const RGBQUAD& q = s.colours[size_t(i)];
    table->colours[i] = uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
  }
  // A 1-bit surface without colours still needs two entries to encode against. Only entry 1 is
  // written, as white; entry 0 stays as the caller's table had it.
  if (table->count == 0 && s.bitsPerPixel == 1) table->colours[1] = 0xFFFFFF, table->count = 2;
  table->update();
}

// The old bitmap is released before its pointer is overwritten. The DC then borrows a pointer to
// the surface inside the new bitmap object, so that object must stay alive while it is selected.
void SelectBitmap(DeviceContext& dc, HGDIOBJ handle, BitmapObject* bitmap) {
  GdiUnselect(dc.bitmap);
  dc.bitmap = bitmap;
  dc.bitmapHandle = handle;
  ++bitmap->selections;
  dc.surface = &bitmap->surface;
}

}  // namespace

DeviceContext* DcGet(HDC dc) { return GdiGet<DeviceContext>(dc); }

// A type other than brush or font reads the palette slot. The held handle counts only while its
// type still matches; otherwise the stock object is returned and the slot itself is left
// unchanged.
HGDIOBJ DcCurrent(const DeviceContext& dc, GdiType type) {
  HGDIOBJ held = type == GdiType::Brush ? dc.brush : type == GdiType::Font ? dc.font : dc.palette;
  if (held && GdiTypeOf(held) == type) return held;
  return StockFor(type);
}

// The table in the result is a pointer into the selected bitmap, the DC or the system table, not a
// copy, so the layout must not outlive the DC or its bitmap. A missing surface or unsupported
// depth gives a default layout.
PixelLayout DcLayout(const DeviceContext& dc) {
  if (dc.bitmap) return dc.bitmap->layout();
  PixelLayout l;
  if (!dc.surface || !FormatOfDepth(dc.surface->bitsPerPixel, &l.format)) return l;
  // A surface that follows the device palette shares the live system table; another indexed
  // surface uses the colours copied when the DC was made.
  if (dc.surface->bitsPerPixel <= 8) l.table = dc.surface->devicePalette ? &SystemColourTable() : &dc.surfaceColours;
  return l;
}

Region DcDrawArea(const DeviceContext& dc, const RECT& rect) {
  if (!dc.surface) return Region();
  // Far-out coordinates clamp to a range where sums cannot overflow.
  auto place = [](long long v, long long offset) { return LONG(std::clamp(v + offset, -(1LL << 29), 1LL << 29)); };
  RECT r{place(rect.left, dc.origin.x), place(rect.top, dc.origin.y), place(rect.right, dc.origin.x),
         place(rect.bottom, dc.origin.y)};
  Region area(RectIntersection(r, dc.surface->bounds()));
  // A memory DC never has its clip set, so applying the empty default would suppress all its
  // drawing; the bitmap's bounds are its only limit.
  if (!dc.memory) area.intersect(dc.clip);
  return area;
}

void DcDrawn(DeviceContext& dc, const Region& area) {
  // Only screen surfaces are presented; a bitmap needs no record of changes.
  if (!dc.memory && dc.surface && !area.empty()) dc.surface->dirty.add(area.bounds());
}

// A DC from CreateCompatibleDC has no window, so it is never foreground, even when it draws for a
// palette device.
bool DcIsForeground(const DeviceContext& dc) {
  if (!dc.paletteDevice || !dc.window) return false;
  return g_foregroundQuery ? g_foregroundQuery(dc.window) : WindowIsForeground(dc.window);
}

void GdiSetForegroundQuery(ForegroundQuery query) { g_foregroundQuery = query; }

Surface* GdiDcSurface(HDC dc) {
  DeviceContext* context = DcGet(dc);
  return context ? context->surface : nullptr;
}

size_t GdiLiveHandles() { return GdiLiveCount(); }

// The surface is borrowed, so it must outlive the DC. The clip is copied and is expected in
// surface coordinates, because DcDrawArea intersects it after adding the origin.
HDC DcCreateForSurface(HWND window, Surface* surface, POINT origin, const Region& clip) {
  auto dc = std::unique_ptr<DeviceContext>(new (std::nothrow) DeviceContext);
  if (!dc || !surface) return nullptr;
  dc->window = window;
  dc->surface = surface;
  dc->origin = origin;
  dc->clip = clip;
  dc->paletteDevice = surface->bitsPerPixel == 8 && surface->devicePalette;
  // This is a snapshot: later changes to the surface's colours do not reach a DC that already
  // exists.
  if (surface->bitsPerPixel <= 8 && !surface->devicePalette) TableFromSurface(*surface, &dc->surfaceColours);
  return static_cast<HDC>(GdiAdd(std::move(dc)));
}

// Works for window, screen and memory DCs alike. The bitmap's selection is given up while the DC
// can still be reached, and the DC is not touched after its handle is removed.
void DcDestroy(HDC handle) {
  DeviceContext* dc = DcGet(handle);
  if (!dc) return;
  GdiUnselect(dc->bitmap);
  dc->bitmap = nullptr;
  GdiRemove(handle);
}

uint32_t DcColourToPixel(const Surface& surface, COLORREF colour) {
  uint32_t c = ColourFromRef(colour & 0xFFFFFF);
  PixelFormat format;
  if (!FormatOfDepth(surface.bitsPerPixel, &format)) return 0;
  // With the device palette the pixel is an index, the nearest match in the system table.
  if (surface.bitsPerPixel == 8 && surface.devicePalette) return SystemColourTable().nearest.find(c);
  if (surface.bitsPerPixel <= 8) {
    // Built anew on each call, so it follows the surface's present colours, unlike the copy a DC
    // keeps.
    ColourTable table;
    TableFromSurface(surface, &table);
    return OpsOf(format).encode(c, &table);
  }
  return OpsOf(format).encode(c, nullptr);
}

}  // namespace vorlix

using namespace vorlix;

// The reference lends only its palette flag; its surface, bitmap and drawing state are not copied.
// A null reference takes the flag from the screen, while a handle that is not a DC fails.
HDC CreateCompatibleDC(HDC reference) {
  bool paletteDevice;
  if (reference) {
    DeviceContext* ref = DcGet(reference);
    if (!ref) return nullptr;
    paletteDevice = ref->paletteDevice;
  } else {
    paletteDevice = ScreenGetFacts().bitsPerPixel <= 8;
  }
  BitmapObject* initial = GdiGet<BitmapObject>(GdiDefaultBitmap());
  auto dc = std::unique_ptr<DeviceContext>(new (std::nothrow) DeviceContext);
  if (!dc || !initial) return nullptr;
  dc->memory = true;
  dc->paletteDevice = paletteDevice;
  // The new DC starts with the default bitmap, so its surface is set from the outset and the first
  // SelectObject has a previous bitmap handle to return.
  SelectBitmap(*dc, GdiDefaultBitmap(), initial);
  return static_cast<HDC>(GdiAdd(std::move(dc)));
}

BOOL DeleteDC(HDC handle) {
  DeviceContext* dc = DcGet(handle);
  // Window and screen DCs are refused here; DcDestroy is the call that ends those.
  if (!dc || !dc->memory) return FALSE;
  DcDestroy(handle);
  return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  DeviceContext* dc = DcGet(handle);
  if (!dc) return nullptr;
  // The object's own type picks the slot. Types without a case here, palettes included, return
  // null and change nothing.
  switch (GdiTypeOf(object)) {
    case GdiType::Bitmap: {
      auto* bitmap = GdiGet<BitmapObject>(object);
      // A bitmap lives in one memory DC at a time; windows draw into their own surface.
      if (!dc->memory || (bitmap->selections > 0 && !bitmap->stock && dc->bitmap != bitmap)) return nullptr;
      HGDIOBJ previous = dc->bitmapHandle;
      SelectBitmap(*dc, object, bitmap);
      return previous;
    }
    case GdiType::Brush: {
      // Asking DcCurrent rather than reading the slot means the first selection returns the stock
      // brush instead of null, which a caller would take for failure.
      HGDIOBJ previous = DcCurrent(*dc, GdiType::Brush);
      dc->brush = object;
      return previous;
    }
    case GdiType::Font: {
      HGDIOBJ previous = DcCurrent(*dc, GdiType::Font);
      dc->font = object;
      return previous;
    }
    default:
      return nullptr;
  }
}

// The handle is only checked for validity; the answers describe the screen. A memory DC holding a
// 1-bit bitmap therefore still reports the screen's depth. At 8 bits NUMCOLORS is 20 and
// SIZEPALETTE 256; at 32 bits they are -1 and 0.
int GetDeviceCaps(HDC handle, int index) {
  if (!DcGet(handle)) return 0;
  ScreenFacts facts = ScreenGetFacts();
  bool palette = facts.bitsPerPixel <= 8;
  switch (index) {
    case HORZRES: return facts.width;
    case VERTRES: return facts.height;
    case BITSPIXEL: return facts.bitsPerPixel;
    case PLANES: return 1;
    case NUMCOLORS: return palette ? 20 : -1;
    case SIZEPALETTE: return palette ? 256 : 0;
    case RASTERCAPS: return palette ? RC_PALETTE : 0;
    default: return 0;
  }
}

BOOL GdiFlush() {
  ScreenFlush();
  return TRUE;
}

// Only left-to-right layouts exist here; the flag that keeps bitmaps from
// being mirrored has nothing to change.
DWORD SetLayout(HDC handle, DWORD layout) {
  DeviceContext* dc = DcGet(handle);
  if (!dc) return GDI_ERROR;
  DWORD previous = dc->layout;
  dc->layout = layout;
  return previous;
}

DWORD GetLayout(HDC handle) {
  DeviceContext* dc = DcGet(handle);
  return dc ? dc->layout : GDI_ERROR;
}

int SetStretchBltMode(HDC handle, int mode) {
  DeviceContext* dc = DcGet(handle);
  // Valid modes start at BLACKONWHITE, which is 1, so 0 can only mean failure. A rejected mode
  // leaves the old one in place.
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int previous = dc->stretchMode;
  dc->stretchMode = mode;
  return previous;
}

int GetStretchBltMode(HDC handle) {
  DeviceContext* dc = DcGet(handle);
  return dc ? dc->stretchMode : 0;
}
