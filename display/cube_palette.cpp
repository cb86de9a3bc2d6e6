// The cube palette is made from a 1032-byte LOGPALETTE block, room for a
// header and 256 entries of which the cube uses 216, red outermost and blue
// innermost, so that entry 36 r + 6 g + b is the colour of levels r, g, b.
#include "display/cube_palette.h"

#include <cstdlib>

#include "display/dither_tables.h"

static constexpr size_t PALETTE_BLOCK_BYTES = 1032;

void CubePaletteCreate() {
  auto* block = static_cast<LOGPALETTE*>(std::calloc(1, PALETTE_BLOCK_BYTES));
  if (!block) {
    cubePalette = nullptr;
    return;
  }
  block->palVersion = 0x300;
  block->palNumEntries = CUBE_COLOURS;
  PALETTEENTRY* entries = block->palPalEntry;
  for (int i = 0; i < CUBE_COLOURS; ++i) entries[i] = CubeColour(i);
  cubePalette = CreatePalette(block);
  std::free(block);
}

uint16_t DitherInit(int levelsRed, int levelsGreen, int levelsBlue) {
  if (!DitherTablesBuild(levelsRed, levelsGreen, levelsBlue)) return 0;
  // A second call keeps the palette that display maps may already hold.
  if (!cubePalette) CubePaletteCreate();
  return 1;
}

void DitherFree() {
  DitherTablesRelease();
  if (cubePalette) {
    DeleteObject(cubePalette);
    cubePalette = nullptr;
  }
}
