// The process-wide ordered-dither tables. On displays of 8 bits per pixel or
// fewer every picture is shown in a fixed 6 x 6 x 6 colour cube; these tables
// turn the dithering of one pixel into three channel lookups, three threshold
// lookups and two additions, with no division or comparison at run time.
// They are built once before any window exists and only read afterwards.
#pragma once

#include <cstdint>

#include "windows.h"

// The 8 x 8 threshold matrix, indexed [y mod 8][x mod 8]. It is the standard
// Bayer index matrix transposed and scaled from 0..63 to 0..50:
// entry[y][x] = floor(B[x][y] x 51 / 64). Fractions run to 63 while the
// matrix stops at 50, so a channel 51 or more above its lower level always
// takes the upper one.
extern const uint8_t CubeDitherMatrix[8][8];

// One channel table entry per channel value v.
struct DitherChannelEntry {
  uint8_t fraction;  // f of v above its lower cube level, 0..63
  uint8_t lower;     // the lower level's share of the cube index: q x weight
  uint8_t upper;     // the upper level's share: (q + 1) x weight
  uint8_t spare;     // 0
};

struct DitherTables {
  int32_t levels[3];                 // red, green, blue levels: 6, 6, 6
  uint8_t (*thresholds)[8][64];      // [y][x][f] = 1 when CubeDitherMatrix[y][x] < f
  DitherChannelEntry* redTable;      // 256 entries each
  DitherChannelEntry* greenTable;
  DitherChannelEntry* blueTable;
  HPALETTE cubePalette;              // the shared 216-colour palette, or null
  // The same rule resolved per position: shares[y][x][c][v] is what value v
  // of channel c (red, green, blue) adds to the cube index at display
  // position (x mod 8, y mod 8). One lookup a channel instead of two
  // dependent ones; 48 KB, of which a row of pixels reads 6 KB.
  uint8_t (*shares)[8][3][256];
};

extern DitherTables ditherTables;
// The shared cube palette under its own name; only DitherFree deletes it.
inline HPALETTE& cubePalette = ditherTables.cubePalette;

// Builds levels, thresholds and channel tables (everything but the palette).
// Returns 1, or 0 when the tables cannot be allocated or a level count is
// below 2 (the tables are then released).
uint16_t DitherTablesBuild(int levelsRed, int levelsGreen, int levelsBlue);
// Frees the tables built by DitherTablesBuild; the palette is left alone.
void DitherTablesRelease();
