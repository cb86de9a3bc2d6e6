// A display map prepared at a given depth without a window: its own buffer,
// released with the map. The cube palette handle is a stand-in value so that
// tests can see which palette a map chose.
#pragma once

#include <cstring>

#include "display/convert.h"
#include "display/display_map.h"
#include "display/dither_tables.h"

struct TestMap {
  DisplayMap map{};
  int ownPalette = 0;
  PALETTEENTRY entries[256]{};

  TestMap(int bufferWidth, int bufferHeight, int depth) {
    map.convert = ConvertNothing;
    DisplayMapSetBufferAtDepth(&map, bufferWidth, bufferHeight, 1, depth);
  }
  ~TestMap() { DisplayMapReleaseMemory(&map); }
  TestMap(const TestMap&) = delete;
  TestMap& operator=(const TestMap&) = delete;

  int prepare(const Bitmap& bitmap, int dw, int dh, int depth, int flags = MAP_BUILD_PALETTE) {
    return DisplayMapBuild(&map, &bitmap, dw, dh, flags, depth, entries, &ownPalette);
  }
  void convert(int x, int y, int w, int h) { map.convert(&map, x, y, w, h); }
  // Output row k of the rectangle, in the map's row order.
  const uint8_t* out(int k) const {
    return map.bottomUp ? map.bits + k * map.bytesPerLine : map.lastLine - k * map.bytesPerLine;
  }
};

// Dither tables and a recognisable cube palette handle for a whole test.
class DitherScope {
 public:
  DitherScope() {
    DitherTablesBuild(6, 6, 6);
    saved_ = cubePalette;
    if (!cubePalette) cubePalette = reinterpret_cast<HPALETTE>(uintptr_t(0xC0BE));
  }
  ~DitherScope() {
    cubePalette = saved_;
    DitherTablesRelease();
  }

 private:
  HPALETTE saved_;
};
