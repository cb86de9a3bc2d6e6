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

// A cell holds 1 exactly where the fraction is above the matrix value at its
// position: worked at both sides of the turn for a few positions.
TEST_F(DitherTablesTest, ThresholdCellsTurnJustAboveTheMatrixValue) {
  struct Case {
    int y, x, fraction, expected;
  } cases[] = {
      {0, 0, 0, 0},  {0, 0, 1, 1},   {0, 1, 38, 0}, {0, 1, 39, 1}, {0, 7, 50, 0},
      {0, 7, 51, 1}, {3, 3, 15, 0},  {3, 3, 16, 1}, {7, 0, 33, 0}, {7, 0, 34, 1},
      {4, 4, 0, 0},  {4, 4, 63, 1},  {2, 5, 47, 0}, {2, 5, 48, 1}, {6, 1, 63, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ditherTables.thresholds[c.y][c.x][c.fraction], c.expected) << c.y << "," << c.x << " f " << c.fraction;
  // No fraction of 0 ever takes the upper level, and 63 always does.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(ditherTables.thresholds[y][x][0], 0);
      EXPECT_EQ(ditherTables.thresholds[y][x][63], 1);
    }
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
    }
  }
}

TEST_F(DitherTablesTest, HalfGreyTakesTheUpperLevelAtFortyOnePositions) {
  const DitherChannelEntry& e = ditherTables.redTable[128];
  int upper = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) upper += ditherTables.thresholds[y][x][e.fraction];
  EXPECT_EQ(upper, 41);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(ditherTables.thresholds[0][x][e.fraction], x % 2 == 0 ? 1 : 0) << x;
}

// Level counts other than 6, 6, 6: each channel has its own step and its own
// weight (red counts green x blue levels, green counts blue levels), so a
// swapped weight or a step taken from the wrong channel shows here. Worked
// values for 4 red, 8 green and 2 blue levels (64 colours).
TEST(DitherTablesBuild, UnequalLevelCountsGiveEachChannelItsStepAndWeight) {
  ASSERT_EQ(DitherTablesBuild(4, 8, 2), 1);
  struct Case {
    int v;
    DitherChannelEntry red, green, blue;  // fraction, lower, upper
  } cases[] = {
      {0, {0, 0, 16, 0}, {0, 0, 2, 0}, {0, 0, 1, 0}},
      {40, {29, 0, 16, 0}, {6, 2, 4, 0}, {9, 0, 1, 0}},
      {128, {31, 16, 32, 0}, {32, 6, 8, 0}, {31, 0, 1, 0}},
      {200, {22, 32, 48, 0}, {30, 10, 12, 0}, {49, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    const DitherChannelEntry* got[3] = {&ditherTables.redTable[c.v], &ditherTables.greenTable[c.v],
                                        &ditherTables.blueTable[c.v]};
    const DitherChannelEntry* want[3] = {&c.red, &c.green, &c.blue};
    for (int ch = 0; ch < 3; ++ch) {
      SCOPED_TRACE(testing::Message() << "v " << c.v << " channel " << ch);
      EXPECT_EQ(got[ch]->fraction, want[ch]->fraction);
      EXPECT_EQ(got[ch]->lower, want[ch]->lower);
      EXPECT_EQ(got[ch]->upper, want[ch]->upper);
    }
  }
  // Whole pixels through the per-position shares: (128, 40, 200) at matrix
  // value 0 takes every upper level (32 + 4 + 1); at value 38 only blue's
  // fraction 49 is above it (16 + 2 + 1). White is the last colour, 63.
  struct Pixel {
    int y, x, r, g, b, index;
  } pixels[] = {{0, 0, 128, 40, 200, 37}, {0, 1, 128, 40, 200, 19}, {5, 3, 255, 255, 255, 63}, {2, 6, 0, 0, 0, 0}};
  for (const Pixel& p : pixels) {
    const auto& shares = ditherTables.shares[p.y][p.x];
    EXPECT_EQ(shares[0][p.r] + shares[1][p.g] + shares[2][p.b], p.index) << p.y << "," << p.x;
  }
  DitherTablesRelease();
}

TEST(DitherTablesBuild, RefusesFewerThanTwoLevels) {
  EXPECT_EQ(DitherTablesBuild(6, 1, 6), 0);
  EXPECT_EQ(ditherTables.thresholds, nullptr);
  EXPECT_EQ(ditherTables.redTable, nullptr);
}

}  // namespace
