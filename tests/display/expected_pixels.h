// Device pixels worked out from first principles, for comparing with what the
// conversion code makes: the cube index a colour dithers to at a display
// position, from the matrix and the level arithmetic alone.
#pragma once

#include "display/dither_tables.h"

// Level q = v / 51 (4 for 255), fraction f = 63 (v - 51 q) / 51; the channel
// takes level q + 1 where the matrix value at the position is below f.
inline int ExpectedCube(int red, int green, int blue, int x, int y) {
  auto level = [&](int v) {
    int q = v == 255 ? 4 : v / 51;
    int f = 63 * (v - 51 * q) / 51;
    return CubeDitherMatrix[y % 8][x % 8] < f ? q + 1 : q;
  };
  return 36 * level(red) + 6 * level(green) + level(blue);
}
