// Builds the threshold cells and the three channel tables of the ordered
// dither. A channel with n levels is cut into n - 1 steps of s = 255 / (n - 1);
// value v lies q = floor(v / s) steps up (the top value is counted in the last
// step) and f = floor(63 x (v - q s) / s) sixty-fourths into its step. Where
// the matrix value at a pixel is below f the channel takes level q + 1, else q.
#include "display/dither_tables.h"

#include <cmath>
#include <cstdlib>

const uint8_t CubeDitherMatrix[8][8] = {
    {0, 38, 9, 47, 2, 40, 11, 50},   {25, 12, 35, 22, 27, 15, 37, 24},
    {6, 44, 3, 41, 8, 47, 5, 43},    {31, 19, 28, 15, 34, 21, 31, 18},
    {1, 39, 11, 49, 0, 39, 10, 48},  {27, 14, 36, 23, 26, 13, 35, 23},
    {7, 46, 4, 43, 7, 45, 3, 42},    {33, 20, 30, 17, 32, 19, 29, 16},
};

DitherTables ditherTables = {};

static void BuildThresholds(uint8_t (*cells)[8][64]) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      for (int f = 0; f < 64; ++f) cells[y][x][f] = CubeDitherMatrix[y][x] < f ? 1 : 0;
}

// The step is a real number; with 6 levels it is exactly 51 and every value
// below is exact. The shares are kept to 8 bits, as the cube index is.
static void BuildChannel(DitherChannelEntry* table, int levels, int weight) {
  const double step = 255.0 / (levels - 1);
  for (int v = 0; v < 256; ++v) {
    int q = int(std::floor(v / step));
    if (q >= levels - 1) q = levels - 2;
    int f = int(std::floor(63.0 * (v - q * step) / step));
    if (f > 63) f = 63;
    table[v].fraction = uint8_t(f);
    table[v].lower = uint8_t(q * weight);
    table[v].upper = uint8_t((q + 1) * weight);
    table[v].spare = 0;
  }
}

static void BuildShares(const DitherTables& t, uint8_t (*shares)[8][3][256]) {
  const DitherChannelEntry* channels[3] = {t.redTable, t.greenTable, t.blueTable};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) {
          const DitherChannelEntry& e = channels[c][v];
          shares[y][x][c][v] = t.thresholds[y][x][e.fraction] ? e.upper : e.lower;
        }
}

uint16_t DitherTablesBuild(int levelsRed, int levelsGreen, int levelsBlue) {
  DitherTablesRelease();
  if (levelsRed < 2 || levelsGreen < 2 || levelsBlue < 2) return 0;
  ditherTables.levels[0] = levelsRed;
  ditherTables.levels[1] = levelsGreen;
  ditherTables.levels[2] = levelsBlue;
  ditherTables.thresholds = static_cast<uint8_t(*)[8][64]>(std::malloc(8 * 8 * 64));
  ditherTables.redTable = static_cast<DitherChannelEntry*>(std::malloc(256 * sizeof(DitherChannelEntry)));
  ditherTables.greenTable = static_cast<DitherChannelEntry*>(std::malloc(256 * sizeof(DitherChannelEntry)));
  ditherTables.blueTable = static_cast<DitherChannelEntry*>(std::malloc(256 * sizeof(DitherChannelEntry)));
  ditherTables.shares = static_cast<uint8_t(*)[8][3][256]>(std::malloc(8 * 8 * 3 * 256));
  if (!ditherTables.thresholds || !ditherTables.redTable || !ditherTables.greenTable || !ditherTables.blueTable ||
      !ditherTables.shares) {
    DitherTablesRelease();
    return 0;
  }
  BuildThresholds(ditherTables.thresholds);
  BuildChannel(ditherTables.redTable, levelsRed, levelsGreen * levelsBlue);
  BuildChannel(ditherTables.greenTable, levelsGreen, levelsBlue);
  BuildChannel(ditherTables.blueTable, levelsBlue, 1);
  BuildShares(ditherTables, ditherTables.shares);
  return 1;
}

void DitherTablesRelease() {
  std::free(ditherTables.thresholds);
  std::free(ditherTables.redTable);
  std::free(ditherTables.greenTable);
  std::free(ditherTables.blueTable);
  std::free(ditherTables.shares);
  ditherTables.thresholds = nullptr;
  ditherTables.shares = nullptr;
  ditherTables.redTable = ditherTables.greenTable = ditherTables.blueTable = nullptr;
}
