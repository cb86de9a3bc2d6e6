// Stock objects: made on first use, shared by every caller, never deleted.
#include <mutex>

#include "gdi/bitmap.h"
#include "gdi/brush.h"
#include "gdi/font.h"
#include "gdi/objects.h"
#include "gdi/palette.h"

namespace vorlix {
namespace {

constexpr int kStockCount = 20;
constexpr int kDefaultBitmap = kStockCount;  // our own slot after the Win32 indices

// Returns null both for an index with no object here and for a bitmap that could not be allocated.
std::unique_ptr<GdiObject> MakeStock(int index) {
  switch (index) {
    case WHITE_BRUSH: return MakeBrush(RGB(255, 255, 255), false);
    case LTGRAY_BRUSH: return MakeBrush(RGB(192, 192, 192), false);
    case GRAY_BRUSH: return MakeBrush(RGB(128, 128, 128), false);
    case DKGRAY_BRUSH: return MakeBrush(RGB(64, 64, 64), false);
    case BLACK_BRUSH: return MakeBrush(RGB(0, 0, 0), false);
    case NULL_BRUSH: return MakeBrush(0, true);
    case DEFAULT_PALETTE: return MakeDefaultPalette();
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: {
      LOGFONTA font{};
      // In a LOGFONT a positive height is that of the whole cell, a negative one that of the
      // characters without internal leading.
      font.lfHeight = index == SYSTEM_FONT ? 16 : -11;
      font.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
      return MakeFont(font);
    }
    case kDefaultBitmap: {
      auto bitmap = std::unique_ptr<BitmapObject>(new (std::nothrow) BitmapObject);
      if (!bitmap) return nullptr;
      Surface& s = bitmap->surface;
      s.width = s.height = 1;
      s.bitsPerPixel = 1;
      // One pixel of one bit still takes four bytes, as DIB rows are padded to 32 bits. `top`
      // points into this buffer, so it is set after the buffer has its size.
      s.owned.assign(4, 0);
      s.stride = 4;
      s.top = s.owned.data();
      bitmap->firstRow = s.top;
      bitmap->table.colours[1] = 0xFFFFFF;
      bitmap->table.count = 2;
      bitmap->table.update();
      return bitmap;
    }
    default: return nullptr;
  }
}

}  // namespace

HGDIOBJ GdiStock(int index) {
  static std::mutex lock;
  static HGDIOBJ handles[kStockCount + 1] = {};
  if (index < 0 || index > kStockCount) return nullptr;
  // Held while the object is made, so two threads asking first cannot create it twice.
  std::lock_guard<std::mutex> guard(lock);
  if (!handles[index]) {
    std::unique_ptr<GdiObject> object = MakeStock(index);
    // The slot stays null after a failure, so the next call tries again.
    if (!object) return nullptr;
    object->stock = true;
    handles[index] = GdiAdd(std::move(object));
  }
  return handles[index];
}

HBITMAP GdiDefaultBitmap() { return static_cast<HBITMAP>(GdiStock(kDefaultBitmap)); }

}  // namespace vorlix

HGDIOBJ GetStockObject(int index) {
  // Index 20 is valid for GdiStock but is no Win32 stock index, so outside callers get null.
  if (index == vorlix::kDefaultBitmap) return nullptr;
  return vorlix::GdiStock(index);
}
