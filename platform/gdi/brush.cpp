// Solid brushes: a colour that fills draw with.
#include "gdi/brush.h"

#include <cstring>
#include <new>

namespace vorlix {

int BrushObject::describe(int size, void* buffer) const {
  if (!buffer) return int(sizeof(LOGBRUSH));
  // A null buffer asks for the size needed; one too small gets 0 and is left untouched.
  if (size < int(sizeof(LOGBRUSH))) return 0;
  LOGBRUSH b{hollow ? UINT(BS_NULL) : UINT(BS_SOLID), colour, 0};
  std::memcpy(buffer, &b, sizeof b);
  return int(sizeof(LOGBRUSH));
}

std::unique_ptr<GdiObject> MakeBrush(COLORREF colour, bool hollow) {
  auto brush = std::unique_ptr<BrushObject>(new (std::nothrow) BrushObject);
  if (!brush) return nullptr;
  // The top byte is dropped, so 0x02123456 is stored as 0x123456 and fills encode only the three
  // colour bytes.
  brush->colour = colour & 0xFFFFFF;
  brush->hollow = hollow;
  return brush;
}

}  // namespace vorlix

HBRUSH CreateSolidBrush(COLORREF colour) { return static_cast<HBRUSH>(vorlix::GdiAdd(vorlix::MakeBrush(colour, false))); }
