// The ordered-dither tables: the matrix against the Bayer matrix it comes
// from, the threshold cells, and channel entries at the values where levels
// and fractions turn.
#include <gtest/gtest.h>

#include "display/dither_tables.h"

namespace {

// The standard 8 x 8 Bayer index matrix, built by the recursive rule
// B2n = [[4B, 4B + 2], [4B + 3, 4B + 1]].
void Bayer8(int out[8][8]) {
  int m[8][8] = {{0}};
  for (int size = 1; size < 8; size *= 2)
    for (int y = size - 1; y >= 0; --y)
      for (int x = size - 1; x >= 0; --x) {
        int v = 4 * m[y][x];
        m[y][x] = v;
        m[y][x + size] = v + 2;
        m[y + size][x] = v + 3;
        m[y + size][x + size] = v + 1;
      }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) out[y][x] = m[y][x];
}

class DitherTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(DitherTablesBuild(6, 6, 6), 1); }
  void TearDown() override { DitherTablesRelease(); }
};

TEST_F(DitherTablesTest, MatrixIsTheScaledTransposedBayerMatrix) {
  int b[8][8];
  Bayer8(b);
  const int firstRow[8] = {0, 32, 8, 40, 2, 34, 10, 42}, secondRow[8] = {48, 16, 56, 24, 50, 18, 58, 26};
  for (int x = 0; x < 8; ++x) {
    ASSERT_EQ(b[0][x], firstRow[x]);
    ASSERT_EQ(b[1][x], secondRow[x]);
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(CubeDitherMatrix[y][x], b[x][y] * 51 / 64) << y << "," << x;
}

TEST_F(DitherTablesTest, ThresholdCellsCompareMatrixWithFraction) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      for (int f = 0; f < 64; ++f)
        ASSERT_EQ(ditherTables.thresholds[y][x][f], CubeDitherMatrix[y][x] < f ? 1 : 0) << y << "," << x << "," << f;
}

TEST_F(DitherTablesTest, ChannelEntriesAtTurningValues) {
  struct Case {
    int v, level, fraction;
  } cases[] = {{0, 0, 0}, {50, 0, 61}, {51, 1, 0}, {128, 2, 32}, {200, 3, 58}, {254, 4, 61}, {255, 4, 63}};
  for (const Case& c : cases) {
    const DitherChannelEntry* tables[3] = {ditherTables.redTable, ditherTables.greenTable, ditherTables.blueTable};
    const int weights[3] = {36, 6, 1};
    for (int t = 0; t < 3; ++t) {
      const DitherChannelEntry& e = tables[t][c.v];
      EXPECT_EQ(e.fraction, c.fraction) << "v " << c.v;
      EXPECT_EQ(e.lower, c.level * weights[t]) << "v " << c.v;
      EXPECT_EQ(e.upper, (c.level + 1) * weights[t]) << "v " << c.v;
      EXPECT_EQ(e.spare, 0);
    }
  }
  EXPECT_EQ(ditherTables.levels[0], 6);
  EXPECT_EQ(ditherTables.levels[2], 6);
}

TEST_F(DitherTablesTest, HalfGreyTakesTheUpperLevelAtFortyOnePositions) {
  const DitherChannelEntry& e = ditherTables.redTable[128];
  int upper = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) upper += ditherTables.thresholds[y][x][e.fraction];
  EXPECT_EQ(upper, 41);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(ditherTables.thresholds[0][x][e.fraction], x % 2 == 0 ? 1 : 0) << x;
}

TEST(DitherTablesBuild, RefusesFewerThanTwoLevels) {
  EXPECT_EQ(DitherTablesBuild(6, 1, 6), 0);
  EXPECT_EQ(ditherTables.thresholds, nullptr);
  EXPECT_EQ(ditherTables.redTable, nullptr);
}

}  // namespace
