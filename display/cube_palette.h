// The shared 216-colour cube and the start-up and shut-down of the dither
// state. Colour index 36 r + 6 g + b (r, g, b in 0..5) stands for red r x 51,
// green g x 51, blue b x 51. The cube is one logical palette for the whole
// process: display maps and device bitmaps select it, only DitherFree deletes it.
#pragma once

#include <cstdint>

#include "display/dither_tables.h"  // cubePalette
#include "windows.h"

constexpr int CUBE_COLOURS = 216;

// Cube entry `index` (0..215) in palette-entry form, peFlags 0.
inline PALETTEENTRY CubeColour(int index) {
  return PALETTEENTRY{BYTE(index / 36 * 255 / 5), BYTE(index / 6 % 6 * 255 / 5), BYTE(index % 6 * 255 / 5), 0};
}

// Builds the dither tables and then the cube palette. Returns 1; 0 when the
// tables cannot be allocated, which ends the player at start-up.
uint16_t DitherInit(int levelsRed, int levelsGreen, int levelsBlue);
// Releases the tables and deletes cubePalette when it exists.
void DitherFree();
// Makes cubePalette: always the 6-level cube, whatever levels the tables have.
// Leaves it null when its description cannot be allocated.
void CubePaletteCreate();
