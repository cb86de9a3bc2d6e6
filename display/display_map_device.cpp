// The display map on a window: reads the display's depth and system palette
// from the window's device context, and makes or deletes the map's own
// logical palette. The work itself is done by the depth-parameterised
// functions beside it.
#include <cstdlib>
#include <cstring>

#include "display/convert.h"
#include "display/display_map.h"
#include "display/dither_tables.h"

namespace {

constexpr size_t PALETTE_BLOCK_BYTES = 1032;
constexpr int VIEW_BUFFER_SIDE = 256;

int WindowDepth(HDC dc) { return dc ? GetDeviceCaps(dc, BITSPIXEL) : 24; }

void DeleteOwnPalette(DisplayMap* map) {
  if (map->palette && map->palette != cubePalette) DeleteObject(map->palette);
  map->palette = nullptr;
}

}  // namespace

void DisplayMapInit(HWND window, DisplayMap* map) {
  std::memset(map, 0, sizeof *map);
  map->convert = ConvertNothing;
  DisplayMapSetBuffer(window, map, VIEW_BUFFER_SIDE, VIEW_BUFFER_SIDE, 1);
}

int DisplayMapSetBuffer(HWND window, DisplayMap* map, int width, int height, int allocate) {
  HDC dc = GetDC(window);
  const int depth = WindowDepth(dc);
  if (dc) ReleaseDC(window, dc);
  return DisplayMapSetBufferAtDepth(map, width, height, allocate, depth);
}

int DisplayMapPrepare(HWND window, DisplayMap* map, const Bitmap* bitmap, int dw, int dh, int flags) {
  if (flags & MAP_BUILD_PALETTE) DeleteOwnPalette(map);
  HDC dc = GetDC(window);
  const int depth = WindowDepth(dc);
  LOGPALETTE* block = nullptr;
  if (flags & MAP_BUILD_PALETTE) {
    block = static_cast<LOGPALETTE*>(std::calloc(1, PALETTE_BLOCK_BYTES));
    if (block) {
      block->palVersion = 0x300;
      block->palNumEntries = 256;
      if (dc) GetSystemPaletteEntries(dc, 0, 256, block->palPalEntry);
    }
  }
  int ownPalette = 0;
  const int prepared =
      DisplayMapBuild(map, bitmap, dw, dh, flags, depth, block ? block->palPalEntry : nullptr, &ownPalette);
  if (prepared && ownPalette) map->palette = CreatePalette(block);
  std::free(block);
  if (dc) ReleaseDC(window, dc);
  return prepared;
}

void DisplayMapFree(DisplayMap* map) {
  DisplayMapReleaseMemory(map);
  DeleteOwnPalette(map);
}
