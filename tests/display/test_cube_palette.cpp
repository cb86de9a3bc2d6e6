// Start-up and shut-down of the dither state: the cube palette's entries, and
// DitherFree releasing the tables and the palette handle.
#include <gtest/gtest.h>

#include "display/cube_palette.h"
#include "display/dither_tables.h"
#include "internal/gdi_bridge.h"

namespace {

TEST(CubePalette, DitherInitMakesTheSixLevelCube) {
  // Counted before DitherInit, so that the comparison at the end covers the palette handle it
  // makes.
  const size_t handlesBefore = vorlix::GdiLiveHandles();
  ASSERT_EQ(DitherInit(6, 6, 6), 1);
  ASSERT_NE(cubePalette, nullptr);
  PALETTEENTRY entries[256] = {};
  // Asking for 256 entries returns the palette's real size, 6 * 6 * 6 = 216.
  ASSERT_EQ(GetPaletteEntries(cubePalette, 0, 256, entries), 216u);
  struct Entry {
    // The index is 36 * red + 6 * green + blue in levels of 51: 129 is 3 * 36 + 3 * 6 + 3, so each
    // channel is 3 * 51 = 153.
    int index, red, green, blue;
  } checks[] = {{0, 0, 0, 0}, {43, 51, 51, 51}, {215, 255, 255, 255}, {180, 255, 0, 0}, {35, 0, 255, 255},
                {1, 0, 0, 51}, {6, 0, 51, 0}, {36, 51, 0, 0}, {129, 153, 153, 153}};
  for (const Entry& e : checks) {
    EXPECT_EQ(entries[e.index].peRed, e.red) << e.index;
    EXPECT_EQ(entries[e.index].peGreen, e.green) << e.index;
    EXPECT_EQ(entries[e.index].peBlue, e.blue) << e.index;
    EXPECT_EQ(entries[e.index].peFlags, 0) << e.index;
  }
  ASSERT_NE(ditherTables.thresholds, nullptr);
  DitherFree();
  EXPECT_EQ(cubePalette, nullptr);
  EXPECT_EQ(ditherTables.thresholds, nullptr);
  EXPECT_EQ(ditherTables.blueTable, nullptr);
  EXPECT_EQ(vorlix::GdiLiveHandles(), handlesBefore);
}

// The table builder refuses a channel with fewer than two levels, and start-up then has to end
// without leaving a palette behind.
TEST(CubePalette, FailedTablesEndStartUp) {
  EXPECT_EQ(DitherInit(6, 0, 6), 0);
  EXPECT_EQ(cubePalette, nullptr);
  DitherFree();  // harmless without tables or palette
}

}  // namespace
