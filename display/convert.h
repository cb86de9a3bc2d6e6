// The pixel conversion routines: each turns a rectangle of a prepared display
// map into device pixels in the map's output format. They sample the picture
// through the map's column and row tables (nearest neighbour), apply the map's
// gamma table, and write the rectangle into the top-left corner of the output
// buffer: from `bits` upward when `bottomUp` is set, else from `lastLine`
// downward. The rectangle is clipped to the display size and the buffer, so a
// call outside them draws less, never out of bounds.
#pragma once

#include "display/display_map.h"

// 3- or 4-byte red, green, blue pixels to 24-bit blue, green, red.
void ConvertRgbToBgr24(const DisplayMap* map, int x, int y, int width, int height);
// 3- or 4-byte blue, green, red pixels to 24-bit.
void ConvertBgr24(const DisplayMap* map, int x, int y, int width, int height);
// BITMAP_MONO to 1-bit, most significant bit first.
void ConvertBits1(const DisplayMap* map, int x, int y, int width, int height);
// Grey or indexed bytes to 8-bit indices; the colour table carries the colours.
void ConvertIndex8(const DisplayMap* map, int x, int y, int width, int height);
// Grey or indexed bytes through the picture's colours to 24-bit.
void ConvertIndexToBgr24(const DisplayMap* map, int x, int y, int width, int height);
// Red, green, blue pixels dithered into the 216-colour cube.
void ConvertRgbToCube(const DisplayMap* map, int x, int y, int width, int height);
// Blue, green, red pixels dithered into the cube.
void ConvertBgrToCube(const DisplayMap* map, int x, int y, int width, int height);
// Grey or indexed bytes through the picture's colours, dithered into the cube.
void ConvertIndexToCube(const DisplayMap* map, int x, int y, int width, int height);
// The routine of a map that is not prepared: draws nothing.
void ConvertNothing(const DisplayMap* map, int x, int y, int width, int height);
