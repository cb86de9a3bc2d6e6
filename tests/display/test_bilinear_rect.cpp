// The moving frames' resampler. The fast path is held to the plain code on
// seeded random cases (sizes from one pixel up, either source format,
// rectangles inside, across and outside the source); a failing case prints
// its seed. Two exact cases pin the arithmetic: whole-pixel corners copy,
// and half a pixel over gives the rounded mean of neighbours.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/bilinear_rect.h"

namespace {

struct Plane {
  std::vector<uint8_t> bytes;
  PixelRows rows{};
  Plane(int width, int height, int bytesPerPixel, bool bottomUp) {
    const ptrdiff_t stride = (ptrdiff_t(width) * bytesPerPixel + 3) & ~ptrdiff_t(3);
    bytes.assign(size_t(stride) * size_t(height), 0);
    uint8_t* top = bottomUp ? bytes.data() + stride * (height - 1) : bytes.data();
    rows = PixelRows{top, bottomUp ? -stride : stride, width, height, bytesPerPixel};
  }
  uint8_t* at(int x, int y) { return rows.top + rows.stride * y + ptrdiff_t(x) * rows.bytesPerPixel; }
};

TEST(BilinearStretch, FastPathMatchesThePlainCodeOnRandomCases) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    Plane source(pick(1, 70), pick(1, 40), pick(0, 1) ? 4 : 3, pick(0, 1));
    for (uint8_t& b : source.bytes) b = uint8_t(random());
    const int tw = pick(1, 90), th = pick(1, 30);
    Plane fast(tw, th, 3, true), plain(tw, th, 3, true);
    const double x = real(-5, source.rows.width), y = real(-5, source.rows.height);
    const double w = real(0.01, 1.5 * source.rows.width + 5), h = real(0.01, 1.5 * source.rows.height + 5);
    BilinearStretch(source.rows, x, y, w, h, fast.rows);
    BilinearStretchGeneral(source.rows, x, y, w, h, plain.rows);
    ASSERT_EQ(fast.bytes, plain.bytes) << "seed " << seed;
  }
}

TEST(BilinearStretch, WholePixelCornersCopyAndHalfAPixelOverAverages) {
  for (int bytesPerPixel : {3, 4}) {
    Plane source(9, 5, bytesPerPixel, true);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x)
        for (int c = 0; c < 3; ++c) source.at(x, y)[c] = uint8_t(17 * x + 40 * y + 5 * c);
    Plane copy(6, 3, 3, true), shifted(6, 3, 3, true);
    BilinearStretch(source.rows, 2, 1, 6, 3, copy.rows);
    BilinearStretch(source.rows, 2.5, 1, 6, 3, shifted.rows);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x)
        for (int c = 0; c < 3; ++c) {
          const int left = source.at(x + 2, y + 1)[c], right = source.at(x + 3, y + 1)[c];
          EXPECT_EQ(copy.at(x, y)[c], left) << bytesPerPixel << " " << x << "," << y;
          EXPECT_EQ(shifted.at(x, y)[c], (left + right + 1) / 2) << bytesPerPixel << " " << x << "," << y;
        }
  }
}

}  // namespace
