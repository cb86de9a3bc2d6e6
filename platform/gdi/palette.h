// Logical palettes and the system palette of an 8-bit screen.
#pragma once

#include <vector>

#include "gdi/objects.h"
#include "gdi/pixel_formats.h"

namespace vorlix {

struct PaletteObject : GdiObject {
  static constexpr GdiType kType = GdiType::Palette;
  PaletteObject() { type = kType; }
  std::vector<PALETTEENTRY> entries;
  int describe(int size, void* buffer) const override;
};

// The 256 colours the 8-bit screen shows now, as a colour table whose
// values are system palette indices.
const ColourTable& SystemColourTable();

enum class Realisation { Foreground, Background };
// Maps a logical palette into the system palette; returns the number of
// logical entries mapped. Foreground: the palette takes every free entry,
// in order, after the 20 static colours, replacing what others placed there.
UINT PaletteRealise(HPALETTE palette, Realisation how);

// The stock palette: the 20 static colours.
std::unique_ptr<GdiObject> MakeDefaultPalette();

}  // namespace vorlix
