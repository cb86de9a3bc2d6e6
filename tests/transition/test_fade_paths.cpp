// The fade's fast paths against its plain ones, on random pictures: the
// vector mixing of a run against the portable loop (lengths around every
// vector width, the weights at both ends and the middle), and a step shared
// among threads against the formula, for frames with odd sides, a single
// pixel, a single band and frames at the client's edges. A failure names its
// seed and case.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "transition/effects.h"
#include "transition/fade_paths.h"
#include "transition/work_surface.h"
#include "transition_fixture.h"

namespace transitiontest {
namespace {

constexpr uint32_t kSeed = 2026;

std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

TEST(FadeMix, TheFastestMixMatchesThePlainLoopAndStopsAtItsCount) {
  const int counts[] = {0, 1, 2, 3, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 95, 96, 97, 127, 128, 129, 1001, 11523};
  const int weights[] = {0, 1, 2, 127, 128, 129, 254, 255, 256};
  std::mt19937 random(kSeed);
  for (int count : counts) {
    // Random bytes, then the extremes, which hold the largest sums.
    for (int fill : {-1, 0, 255}) {
      std::vector<uint8_t> next = RandomBytes(random, size_t(count)), old = RandomBytes(random, size_t(count));
      if (fill >= 0) next.assign(size_t(count), uint8_t(fill)), old.assign(size_t(count), uint8_t(255 - fill));
      for (int weight : weights) {
        // One byte past the count on each output: the mix must leave it.
        std::vector<uint8_t> fast(size_t(count) + 1, 0xA5), plain(size_t(count) + 1, 0x5A);
        FadeMixBytes(next.data(), old.data(), fast.data(), count, weight, FadeMixChoice::Fastest);
        FadeMixBytes(next.data(), old.data(), plain.data(), count, weight, FadeMixChoice::Plain);
        EXPECT_EQ(fast.back(), 0xA5) << "count " << count << ", weight " << weight;
        EXPECT_EQ(plain.back(), 0x5A) << "count " << count << ", weight " << weight;
        fast.pop_back(), plain.pop_back();
        EXPECT_EQ(fast, plain) << "seed " << kSeed << ", count " << count << ", weight " << weight << ", fill "
                               << fill;
      }
    }
  }
}

void PutPixel(DisplayBitmap* surface, int x, int y, COLORREF c) {
  uint8_t* p = surface->bits + size_t(surface->height - 1 - y) * size_t(surface->bytesPerLine) + size_t(x) * 3;
  p[0] = GetBValue(c);
  p[1] = GetGValue(c);
  p[2] = GetRValue(c);
}

DisplayBitmap* RandomPicture(std::mt19937& random, int width, int height) {
  DisplayBitmap* picture = WorkSurfaceCreate(width, height, kBlack);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) PutPixel(picture, x, y, random() & 0xFFFFFF);
  return picture;
}

COLORREF PixelOf(const DisplayBitmap* surface, int x, int y) {
  const uint8_t* p = surface->bits + size_t(surface->height - 1 - y) * size_t(surface->bytesPerLine) + size_t(x) * 3;
  return RGB(p[2], p[1], p[0]);
}

class FadeOnThreads : public TransitionFixture {
 protected:
  void SetUp() override { Open(32); }
};

// Frames in client coordinates. Wide frames are cut into several bands
// (about 96 KB of rows each), more than the ring of band buffers of two
// threads holds, so buffers are reused within a step.
TEST_F(FadeOnThreads, EveryThreadCountDrawsTheMixOfEachPixelAndNothingElse) {
  const struct {
    const char* name;
    RECT frame;
  } cases[] = {
      {"odd sides, several bands", {0, 0, 557, 419}},
      {"the whole client", {0, 0, kClientWidth, kClientHeight}},
      {"one pixel", {13, 17, 14, 18}},
      {"one narrow band", {21, 9, 26, 310}},
      {"at the bottom right edge", {7, 399, kClientWidth, kClientHeight}},
      {"one line", {3, 200, 556, 201}},
  };
  const unsigned threads[] = {1, 2, 3, 4};
  const int progress[] = {0, 1, 50, 99, 100};
  std::mt19937 random(kSeed);
  HDC windowDc = GetDC(view);
  HBRUSH white = CreateSolidBrush(kWhite);
  for (const auto& c : cases) {
    const int w = c.frame.right - c.frame.left, h = c.frame.bottom - c.frame.top;
    DisplayBitmap* next = RandomPicture(random, w, h);
    DisplayBitmap* old = RandomPicture(random, w, h);
    TransitionFrame f{};
    f.window = view;
    f.windowDc = windowDc;
    f.composed = next;
    f.fadeOld = old;
    f.clientWidth = kClientWidth;
    f.clientHeight = kClientHeight;
    f.x = c.frame.left;
    f.y = c.frame.top;
    f.w = w;
    f.h = h;
    for (unsigned t : threads) {
      for (int p : progress) {
        const RECT client{0, 0, kClientWidth, kClientHeight};
        FillRect(windowDc, &client, white);
        FadeStepOnThreads(&f, p, t);
        GdiFlush();
        const vorlix::ScreenPixels s = screen->capture();
        const int a = p * 256 / 100;
        auto mix = [a](int n, int o) { return (n * a + o * (256 - a)) >> 8; };
        std::string wrong;
        for (int cy = 0; cy < kClientHeight && wrong.size() < 200; ++cy)
          for (int cx = 0; cx < kClientWidth && wrong.size() < 200; ++cx) {
            COLORREF want = kWhite;
            if (cx >= c.frame.left && cx < c.frame.right && cy >= c.frame.top && cy < c.frame.bottom) {
              const COLORREF n = PixelOf(next, cx - f.x, cy - f.y), o = PixelOf(old, cx - f.x, cy - f.y);
              want = RGB(mix(GetRValue(n), GetRValue(o)), mix(GetGValue(n), GetGValue(o)),
                         mix(GetBValue(n), GetBValue(o)));
            }
            if (Pixel(s, kViewRect.left + cx, kViewRect.top + cy) != want)
              wrong += " (" + std::to_string(cx) + "," + std::to_string(cy) + ")";
          }
        EXPECT_EQ(wrong, "") << c.name << ", " << t << " threads, p = " << p << ", seed " << kSeed;
      }
    }
    ViewDeleteFrame(next);
    ViewDeleteFrame(old);
  }
  DeleteObject(white);
  ReleaseDC(view, windowDc);
}

}  // namespace
}  // namespace transitiontest
