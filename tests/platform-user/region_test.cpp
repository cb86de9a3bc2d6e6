// Regions against a model: random unions, subtractions and intersections
// on a small grid, checked after every step for the three properties that
// matter (pieces inside the bounds, pieces disjoint, area equal to the
// model's pixel count) and pixel by pixel. A failure prints its seed.
#include <gtest/gtest.h>

#include <bitset>
#include <random>

#include "internal/region.h"

namespace vorlix {
namespace {

// A region is checked against a plain bitset with one bit for each pixel of a small square grid.
// The random test applies the same operation to both and compares them after each step, so a
// failure points at the step that caused it. The last test works on fixed rectangles whose pieces
// can be followed by hand.
constexpr int kGrid = 24;
using Model = std::bitset<kGrid * kGrid>;

// Right and bottom are exclusive, and the loops are cut to the grid, so an empty or inverted
// rectangle sets no bits.
Model ModelOf(const RECT& r) {
  Model m;
  for (int y = std::max(0, int(r.top)); y < std::min(kGrid, int(r.bottom)); ++y)
    for (int x = std::max(0, int(r.left)); x < std::min(kGrid, int(r.right)); ++x) m.set(size_t(y * kGrid + x));
  return m;
}

// Sorting each pair keeps the rectangle from being inverted, though it may be empty. Coordinates
// run slightly past the grid, so that cutting to it often leaves pieces touching the border.
RECT RandomRect(std::mt19937& random) {
  std::uniform_int_distribution<int> coordinate(-2, kGrid + 2);
  int a = coordinate(random), b = coordinate(random), c = coordinate(random), d = coordinate(random);
  return RECT{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
}

void ExpectMatches(const Region& region, const Model& model, unsigned seed, int step) {
  long long area = 0;
  const auto& rects = region.rects();
  for (size_t i = 0; i < rects.size(); ++i) {
    EXPECT_FALSE(RectIsEmpty(rects[i])) << "seed " << seed << " step " << step;
    area += (long long)(rects[i].right - rects[i].left) * (rects[i].bottom - rects[i].top);
    // Disjoint pieces are what allow the sum of their areas to be compared with the model's bit
    // count; an overlap would be counted twice.
    for (size_t j = i + 1; j < rects.size(); ++j)
      ASSERT_TRUE(RectIsEmpty(RectIntersection(rects[i], rects[j]))) << "seed " << seed << " step " << step;
  }
  ASSERT_EQ(area, (long long)model.count()) << "seed " << seed << " step " << step;
  ASSERT_EQ(region.area(), area);
  RECT b = region.bounds();
  for (const RECT& r : rects)
    ASSERT_TRUE(r.left >= b.left && r.top >= b.top && r.right <= b.right && r.bottom <= b.bottom);
  // The scan includes a ring one pixel outside the grid, where the region must contain nothing.
  // The range tests come first because the bitset throws on an index beyond its size.
  for (int y = -1; y <= kGrid; ++y)
    for (int x = -1; x <= kGrid; ++x) {
      bool inModel = x >= 0 && y >= 0 && x < kGrid && y < kGrid && model.test(size_t(y * kGrid + x));
      ASSERT_EQ(region.contains(x, y), inModel) << "seed " << seed << " step " << step << " at " << x << "," << y;
    }
}

TEST(Region, RandomOperationsAgreeWithAPixelModel) {
  const RECT grid{0, 0, kGrid, kGrid};
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    Region region;
    Model model;
    for (int step = 0; step < 25; ++step) {
      // Rectangles stay inside the grid so that the model can hold them.
      RECT r = RectIntersection(RandomRect(random), grid);
      switch (random() % 4) {
        // Two of the four cases add, so that the region tends to grow and the other operations
        // have something to cut.
        case 0: case 1: region.add(r); model |= ModelOf(r); break;
        case 2: region.subtract(r); model &= ~ModelOf(r); break;
        case 3: {
          Region other(r);
          other.add(RectIntersection(RandomRect(random), grid));
          Model otherModel;
          for (const RECT& piece : other.rects()) otherModel |= ModelOf(piece);
          region.intersect(other);
          model &= otherModel;
          break;
        }
      }
      ExpectMatches(region, model, seed, step);
      // A fatal assertion in the helper leaves only the helper, so the loop has to stop itself.
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(Region, OffsetMovesEveryPieceAndEmptyRectanglesAddNothing) {
  Region r(RECT{0, 0, 10, 10});
  r.add(RECT{5, 5, 5, 20});  // empty
  r.add(RECT{20, 0, 10, 10});  // inverted, empty
  EXPECT_EQ(r.rects().size(), 1u);
  r.add(RECT{10, 0, 20, 5});
  // The pieces become {-3, 7, 7, 17} and {7, 7, 17, 12}, with areas 100 and 50. Row 11 is thus the
  // last one at column 16, and a rectangle ending at 7 only touches the top edge without
  // intersecting.
  r.offset(-3, 7);
  EXPECT_TRUE(r.contains(-3, 7));
  EXPECT_TRUE(r.contains(16, 11));
  EXPECT_FALSE(r.contains(16, 12));
  EXPECT_EQ(r.area(), 150);
  EXPECT_TRUE(r.intersects(RECT{0, 0, 1, 8}));
  EXPECT_FALSE(r.intersects(RECT{0, 0, 100, 7}));
}

}  // namespace
}  // namespace vorlix
