// Solid brushes (and the hollow stock brush).
#pragma once

#include "gdi/objects.h"

namespace vorlix {

struct BrushObject : GdiObject {
  static constexpr GdiType kType = GdiType::Brush;
  BrushObject() { type = kType; }
  COLORREF colour = 0;
  bool hollow = false;
  int describe(int size, void* buffer) const override;
};

std::unique_ptr<GdiObject> MakeBrush(COLORREF colour, bool hollow);

}  // namespace vorlix
