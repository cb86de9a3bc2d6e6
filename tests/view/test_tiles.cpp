// Tile enumeration of the direct picture and the bands filled around it.
#include <gtest/gtest.h>

#include <vector>

#include "view/paint.h"

namespace {

bool operator==(const TileRect& a, const TileRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Tiles are kept in the order they are reported, so the comparisons below check the order too:
// left to right, then down.
std::vector<TileRect> Tiles(int32_t originX, int32_t originY, int32_t width, int32_t height, TileRect clip) {
  std::vector<TileRect> tiles;
  ForEachTile(originX, originY, width, height, clip, [&](const TileRect& t) { tiles.push_back(t); });
  return tiles;
}

// The origin and the clip are in client coordinates, the expected tiles in picture coordinates.
// With the origin at 50, 20 the first tile is therefore still at 0, 0.
struct TileCase {
  const char* name;
  int32_t originX, originY, width, height;
  TileRect clip;
  std::vector<TileRect> tiles;
};

TEST(ForEachTile, CoversExactlyTheVisiblePart) {
  const TileCase cases[] = {
      {"600 x 300 fully exposed",
       0, 0, 600, 300, {0, 0, 600, 300},
       {{0, 0, 256, 256}, {256, 0, 256, 256}, {512, 0, 88, 256}, {0, 256, 256, 44}, {256, 256, 256, 44},
        {512, 256, 88, 44}}},
      {"update inside one tile", 0, 0, 600, 300, {300, 100, 100, 100}, {{300, 100, 100, 100}}},
      {"scrolled right by 100, clipped by the client", -100, 0, 600, 300, {0, 0, 500, 300},
       {{100, 0, 256, 256}, {356, 0, 244, 256}, {100, 256, 256, 44}, {356, 256, 244, 44}}},
      {"centred with a margin of 50", 50, 20, 600, 300, {0, 0, 700, 340},
       {{0, 0, 256, 256}, {256, 0, 256, 256}, {512, 0, 88, 256}, {0, 256, 256, 44}, {256, 256, 256, 44},
        {512, 256, 88, 44}}},
      {"update entirely right of the picture", 0, 0, 600, 300, {600, 0, 100, 300}, {}},
      {"update entirely in the margin above", 50, 20, 600, 300, {0, 0, 700, 20}, {}},
      {"empty clip", 0, 0, 600, 300, {10, 10, 0, 50}, {}},
      {"no display size", 0, 0, 0, 0, {0, 0, 600, 300}, {}},
  };
  for (const TileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TileRect> got = Tiles(c.originX, c.originY, c.width, c.height, c.clip);
    // Must stop the test on a mismatch, because the loop indexes both vectors by the size of one.
    ASSERT_EQ(got.size(), c.tiles.size());
    // gtest's templates would not find an operator== declared in this unnamed namespace, so the
    // comparison is written out here.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == c.tiles[i]) << "tile " << i;
  }
}

// Whatever the clip, every tile lies inside the display picture and the
// tiles cover the visible part exactly once.
TEST(ForEachTile, TilesStayInsideThePicture) {
  for (int32_t originX : {-300, -1, 0, 7, 255}) {
    for (int32_t clipX : {0, 13, 256, 511}) {
      const int32_t width = 777, height = 513;
      const TileRect clip{clipX, 3, 640, 480};
      // Summed over the tiles and compared with the visible area worked out independently below.
      int64_t area = 0;
      ForEachTile(originX, 0, width, height, clip, [&](const TileRect& t) {
        EXPECT_GE(t.x, 0);
        EXPECT_GE(t.y, 0);
        EXPECT_GT(t.width, 0);
        EXPECT_GT(t.height, 0);
        EXPECT_LE(t.width, VIEW_TILE);
        EXPECT_LE(t.height, VIEW_TILE);
        EXPECT_LE(t.x + t.width, width);
        EXPECT_LE(t.y + t.height, height);
        area += int64_t{t.width} * t.height;
      });
      // The overlap of clip and picture in client coordinates. With origin -300 the picture ends
      // at 477, so a clip starting at 511 gives a negative width, which has to count as 0.
      const int64_t visibleW = std::max<int64_t>(0, std::min(clip.x + clip.width, originX + width) -
                                                        std::max(clip.x, originX));
      // Needs no lower limit: clip and height are fixed, and this is 483 - 3 = 480 in every round.
      const int64_t visibleH = std::min(clip.y + clip.height, height) - std::max(clip.y, 0);
      EXPECT_EQ(area, visibleW * visibleH) << "origin " << originX << " clip x " << clipX;
    }
  }
}

// These are RECTs, so the numbers are edges, not widths and heights as in TileRect.
struct BandCase {
  const char* name;
  RECT update, picture;
  std::vector<RECT> bands;
};

// The bands come in the order top, left, right, bottom, and empty ones are left out. The top and
// bottom bands run the full width up to the update's right edge; the side bands cover just the
// picture's own rows, 20..320 in the second case, so no pixel is filled twice.
TEST(AroundPictureBands, FillsOnlyOutsideThePicture) {
  const BandCase cases[] = {
      {"centring margin of 50 in a client 700 wide", {0, 0, 700, 300}, {50, 0, 650, 300},
       {{0, 0, 50, 300}, {650, 0, 700, 300}}},
      {"margins on all sides", {0, 0, 700, 340}, {50, 20, 650, 320},
       {{0, 0, 700, 20}, {0, 20, 50, 320}, {650, 20, 700, 320}, {0, 320, 700, 340}}},
      {"bands start at 0 whatever the update's left and top", {600, 100, 700, 340}, {50, 20, 650, 320},
       {{0, 0, 700, 20}, {0, 20, 50, 320}, {650, 20, 700, 320}, {0, 320, 700, 340}}},
      {"picture covers the update", {0, 0, 640, 480}, {0, 0, 640, 480}, {}},
      {"picture larger than the client", {0, 0, 640, 480}, {-100, -50, 900, 700}, {}},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Room for one band per side of the picture.
    RECT bands[4];
    const int count = AroundPictureBands(c.update, c.picture, bands);
    ASSERT_EQ(size_t(count), c.bands.size());
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(bands[i].left, c.bands[i].left) << i;
      EXPECT_EQ(bands[i].top, c.bands[i].top) << i;
      EXPECT_EQ(bands[i].right, c.bands[i].right) << i;
      EXPECT_EQ(bands[i].bottom, c.bands[i].bottom) << i;
    }
  }
}

}  // namespace
