// StretchDIBits: every source format onto every kind of destination,
// bottom-up and top-down sources, the view's tile copy, source clipping,
// nearest-neighbour scaling and HALFTONE smoothing.
#include <cstdlib>
#include <memory>
#include <random>

#include "gdi/resample.h"
#include "support.h"

using namespace gdi_test;

namespace {

// Draws known pictures through StretchDIBits and checks the result against images worked out
// separately, then checks the resampler against itself in different settings. A source object
// writes its pattern into DIB memory and can also answer for any picture position, so expected
// pixels never pass through the code under test. A typical test builds source and target, sets the
// stretch mode on the target DC, draws, captures and compares. The seeded tests skip the DC and
// ask resamplers for rows directly.
const COLORREF kEight[] = {RGB(0, 0, 0),   RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
                           RGB(0, 0, 255), RGB(255, 255, 0),   RGB(0, 255, 255), RGB(255, 0, 255)};

// Both steps are odd, so with 2 or 8 colours neighbours across and down always differ and a shift
// by one pixel shows. With 8 colours, (2, 1) gives 13 % 8 = 5, yellow.
int PatternIndex(int x, int y, int colours) { return (x * 3 + y * 7) % colours; }

// Pixel memory of a pattern in one format; row r of the picture (top-down)
// sits where a bottom-up or top-down DIB keeps it.
struct SourceDib {
  // One-bit sources use only the first two colours, black and white; all others use eight. The
  // height is negated for top-down rows, and a colour table is passed only for 1 and 8 bits.
  SourceDib(int w, int h, int bits, bool bottomUp)
      : width(w), height(h), colours(bits == 1 ? 2 : 8),
        info(w, bottomUp ? h : -h, bits,
             bits <= 8 ? std::vector<COLORREF>(kEight, kEight + (bits == 1 ? 2 : 8)) : std::vector<COLORREF>{}) {
    // DIB rows are padded to whole 32-bit words, so offsets must use this stride: 13 pixels of 24
    // bits take 39 bytes but a row takes 40.
    size_t rowBytes = vorlix::DibRowBytes(w, bits);
    pixels.assign(rowBytes * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
      // Picture row 0 goes last in a bottom-up buffer: with h = 6 it sits in memory row 5.
      uint8_t* row = pixels.data() + size_t(bottomUp ? h - 1 - y : y) * rowBytes;
      for (int x = 0; x < w; ++x) {
        int i = PatternIndex(x, y, colours);
        COLORREF c = kEight[i];
        switch (bits) {
          // The leftmost pixel is the top bit of its byte: x = 9 lands in byte 1 at bit 6. OR-ing
          // works because the buffer starts out zeroed.
          case 1: row[x / 8] = uint8_t(row[x / 8] | (i << (7 - x % 8))); break;
          case 8: row[x] = uint8_t(i); break;
          default: {
            // Blue comes first in memory. At 32 bits the fourth byte keeps the zero it was given
            // by assign.
            uint8_t* p = row + x * (bits / 8);
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
          }
        }
      }
    }
  }
  // Answers from the pattern, not from the bytes, with y counted from the picture's top whichever
  // way the rows are stored.
  COLORREF at(int x, int y) const { return kEight[PatternIndex(x, y, colours)]; }
  int width, height, colours;
  Info info;
  std::vector<uint8_t> pixels;
};

struct Dest {
  const char* name;
  int bits;
  bool screen;
};
// Comparisons are exact, so each depth must reproduce the eight colours. Their channels are only 0
// or 255, which 5-6-5 storage widens back unchanged.
const Dest kDests[] = {{"dib24", 24, false}, {"dib32", 32, false}, {"dib8", 8, false},
                       {"device8", 8, true},  {"screen16", 16, true}, {"screen32", 32, true}};

// Make sets exactly one of the two pointers, and dc() relies on that. Holding them by pointer also
// keeps a ScreenSurface at one address, which its DC needs, when a Target is moved.
struct Target {
  std::unique_ptr<DibDc> dib;
  std::unique_ptr<ScreenSurface> screen;
  HDC dc() const { return dib ? dib->dc : screen->dc; }
};
Target Make(const Dest& d, int w, int h) {
  Target t;
  if (d.screen)
    t.screen = std::make_unique<ScreenSurface>(w, h, d.bits);
  else
    t.dib = std::make_unique<DibDc>(w, h, d.bits, true, std::vector<COLORREF>(std::begin(kEight), std::end(kEight)));
  return t;
}

}  // namespace

TEST(StretchDIBits, CopiesEverySourceFormatOntoEveryDestination) {
  // The system palette is shared by the whole process; resetting it gives the 8-bit screen a known
  // start whatever ran before.
  vorlix::GdiResetSystemPalette();
  for (int bits : {1, 8, 24, 32})
    for (bool bottomUp : {true, false})
      for (const Dest& d : kDests) {
        SourceDib src(13, 6, bits, bottomUp);
        Target dst = Make(d, 16, 9);
        // The picture covers columns 2 to 14 and rows 1 to 6, so the black margin left around it
        // shows any pixel written outside.
        FillDc(dst.dc(), RECT{0, 0, 16, 9}, RGB(0, 0, 0));
        int lines = StretchDIBits(dst.dc(), 2, 1, 13, 6, 0, 0, 13, 6, src.pixels.data(), src.info.get(),
                                  DIB_RGB_COLORS, SRCCOPY);
        EXPECT_EQ(lines, 6);
        Image expected = Blank(16, 9, RGB(0, 0, 0));
        for (int y = 0; y < 6; ++y)
          for (int x = 0; x < 13; ++x) expected.at(x + 2, y + 1) = src.at(x, y);
        EXPECT_TRUE(SameImage(expected, Capture(dst.dc(), 16, 9),
                              "stretch-" + std::to_string(bits) + (bottomUp ? "-up-" : "-down-") + d.name));
      }
}

// The view's tile copy: a bottom-up buffer 256 lines high whose top h lines
// hold the tile; source y 256 - h counts from the bottom line.
TEST(StretchDIBits, TileCopyTakesTheTopLinesOfABottomUpBuffer) {
  for (int bits : {8, 24}) {
    SourceDib buffer(256, 256, bits, true);
    ScreenSurface screen(300, 120, 32);
    FillDc(screen.dc, RECT{0, 0, 300, 120}, RGB(0, 0, 0));
    const int x = 20, y = 10, w = 88, h = 44;
    SetStretchBltMode(screen.dc, COLORONCOLOR);
    // With h = 44 the source y is 212: memory rows 212 to 255, which hold picture rows 43 down to
    // 0.
    StretchDIBits(screen.dc, x, y, w, h, 0, 256 - h, w, h, buffer.pixels.data(), buffer.info.get(), DIB_RGB_COLORS,
                  SRCCOPY);
    Image expected = Blank(300, 120, RGB(0, 0, 0));
    for (int ty = 0; ty < h; ++ty)
      for (int tx = 0; tx < w; ++tx) expected.at(x + tx, y + ty) = buffer.at(tx, ty);
    EXPECT_TRUE(SameImage(expected, Capture(screen.dc, 300, 120), "tile-" + std::to_string(bits)));
  }
}

// The same source rectangle names different picture rows in the two orientations. Source and
// destination are both 4 by 3, so scaling plays no part.
TEST(StretchDIBits, SourceRectanglesCountRowsFromTheFirstRowInMemory) {
  for (bool bottomUp : {true, false}) {
    SourceDib src(10, 10, 24, bottomUp);
    DibDc dst(4, 3, 24);
    StretchDIBits(dst.dc, 0, 0, 4, 3, 2, 1, 4, 3, src.pixels.data(), src.info.get(), DIB_RGB_COLORS, SRCCOPY);
    int top = bottomUp ? 10 - 1 - 3 : 1;  // bottom-up: rows 1..3 from the bottom are picture rows 6..8
    Image expected = Blank(4, 3, 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) expected.at(x, y) = src.at(2 + x, top + y);
    EXPECT_TRUE(SameImage(expected, Capture(dst.dc, 4, 3), bottomUp ? "rows-up" : "rows-down"));
  }
}

TEST(StretchDIBits, DrawsNothingWhereTheSourceRectangleLeavesTheDib) {
  struct Case {
    const char* name;
    // Offsets of an 8 by 6 source rectangle over an 8 by 6 DIB. With "left", columns -3 to 4 are
    // asked for, so destination columns 0 to 2 stay black and column 3 shows source column 0.
    int sx, sy;
  } cases[] = {{"left", -3, 0}, {"right", 5, 0}, {"top", 0, -2}, {"bottom", 0, 4}};
  for (const Case& c : cases) {
    SourceDib src(8, 6, 24, false);
    DibDc dst(8, 6, 32);
    FillDc(dst.dc, RECT{0, 0, 8, 6}, RGB(0, 0, 0));
    StretchDIBits(dst.dc, 0, 0, 8, 6, c.sx, c.sy, 8, 6, src.pixels.data(), src.info.get(), DIB_RGB_COLORS, SRCCOPY);
    Image expected = Blank(8, 6, RGB(0, 0, 0));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        int px = x + c.sx, py = y + c.sy;
        // The part inside the DIB must keep its place; it is neither moved to the corner nor
        // stretched to fill the rectangle.
        if (px >= 0 && px < 8 && py >= 0 && py < 6) expected.at(x, y) = src.at(px, py);
      }
    EXPECT_TRUE(SameImage(expected, Capture(dst.dc, 8, 6), std::string("source-clip-") + c.name));
  }
}

// Cut by the destination's edges, a stretched copy keeps every pixel where
// the whole copy would have put it.
TEST(StretchDIBits, ClipsAtEveryEdgeOfTheDestination) {
  struct Case {
    const char* name;
    int x, y;
  } cases[] = {{"left", -5, 1}, {"top", 1, -4}, {"right", 6, 1}, {"bottom", 1, 5}, {"corner", -7, -6}};
  // Neither ratio is whole, so a clipped copy that restarted its sampling at the visible edge
  // would pick other pixels.
  const int sw = 5, sh = 4, dw = 12, dh = 9;
  for (const Case& c : cases)
    for (int mode : {COLORONCOLOR, HALFTONE}) {
      SourceDib src(sw, sh, 24, true);
      // The first DC is exactly as large as the output and is not clipped, which makes it the
      // reference; the second is smaller and takes the shifted copy.
      DibDc whole(dw, dh, 24), cut(10, 8, 24);
      // The stretch mode belongs to the DC, so both need it set before drawing.
      SetStretchBltMode(whole.dc, mode);
      SetStretchBltMode(cut.dc, mode);
      FillDc(cut.dc, RECT{0, 0, 10, 8}, RGB(0, 0, 0));
      StretchDIBits(whole.dc, 0, 0, dw, dh, 0, 0, sw, sh, src.pixels.data(), src.info.get(), DIB_RGB_COLORS, SRCCOPY);
      StretchDIBits(cut.dc, c.x, c.y, dw, dh, 0, 0, sw, sh, src.pixels.data(), src.info.get(), DIB_RGB_COLORS, SRCCOPY);
      // Pixel x of the cut copy is pixel x - c.x of the whole one: for "left", column 0 must equal
      // column 5 of the reference. Pixels beyond the copy stay black.
      Image expected = Blank(10, 8, RGB(0, 0, 0));
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
          if (x - c.x >= 0 && x - c.x < dw && y - c.y >= 0 && y - c.y < dh)
            expected.at(x, y) = GetPixel(whole.dc, x - c.x, y - c.y);
      EXPECT_TRUE(SameImage(expected, Capture(cut.dc, 10, 8),
                            std::string("dest-clip-") + c.name + (mode == HALFTONE ? "-halftone" : "-nearest")));
    }
}

// Destination pixel i samples source (i + 1/2) * source / destination.
TEST(StretchDIBits, ColorOnColorTakesTheNearestPixel) {
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{3, 2, 6, 4}, {6, 4, 3, 2}, {5, 3, 7, 5}, {7, 5, 4, 2}};
  for (const Case& c : cases) {
    SourceDib src(c.sw, c.sh, 24, true);
    DibDc dst(c.dw, c.dh, 24);
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    StretchDIBits(dst.dc, 0, 0, c.dw, c.dh, 0, 0, c.sw, c.sh, src.pixels.data(), src.info.get(), DIB_RGB_COLORS,
                  SRCCOPY);
    Image expected = Blank(c.dw, c.dh, 0);
    // The half-pixel rule is doubled to stay in integers. From 7 to 4 columns, x = 1 gives 3 * 7 /
    // 8 = 2; from 3 to 6, x = 3 gives 7 * 3 / 12 = 1.
    for (int y = 0; y < c.dh; ++y)
      for (int x = 0; x < c.dw; ++x) expected.at(x, y) = src.at((2 * x + 1) * c.sw / (2 * c.dw), (2 * y + 1) * c.sh / (2 * c.dh));
    EXPECT_TRUE(SameImage(expected, Capture(dst.dc, c.dw, c.dh),
                          "nearest-" + std::to_string(c.sw) + "x" + std::to_string(c.sh) + "-to-" + std::to_string(c.dw)));
  }
}

namespace {

// A grey picture given as a function of position, in a 24-bit top-down DIB.
struct GreyDib {
  // The function's result is cut to one byte, so it should stay within 0 to 255. Equal channels
  // let the tests read only one of them.
  template <class F>
  GreyDib(int w, int h, F grey) : width(w), height(h), info(w, -h, 24) {
    size_t rowBytes = vorlix::DibRowBytes(w, 24);
    pixels.assign(rowBytes * size_t(h), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = pixels.data() + size_t(y) * rowBytes + size_t(x) * 3;
        p[0] = p[1] = p[2] = uint8_t(grey(x, y));
      }
  }
  // Stretches the whole picture to dw by dh at the DC's origin, and leaves the DC in HALFTONE
  // mode.
  void draw(HDC dc, int dw, int dh) {
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, 0, 0, dw, dh, 0, 0, width, height, pixels.data(), info.get(), DIB_RGB_COLORS, SRCCOPY);
  }
  int width, height;
  Info info;
  std::vector<uint8_t> pixels;
};

}  // namespace

TEST(StretchDIBits, HalftoneAveragesAreasWhenReducing) {
  GreyDib checker(40, 30, [](int x, int y) { return (x + y) % 2 ? 255 : 0; });
  DibDc dst(20, 15, 24);
  checker.draw(dst.dc, 20, 15);
  // Each output covers a 2 by 2 block with two black and two white pixels, an average of 127.5,
  // hence the tolerance of 1.
  EXPECT_TRUE(SameImage(Blank(20, 15, RGB(128, 128, 128)), Capture(dst.dc, 20, 15), "halftone-checker", 1));
  // A third: each output covers 1.5 inputs, the fractional one weighing half.
  GreyDib stripes(3, 1, [](int x, int) { return x == 1 ? 255 : 0; });
  DibDc two(2, 1, 24);
  stripes.draw(two.dc, 2, 1);
  // Output 0 covers input 0 fully and half of input 1: (0 + 255 / 2) / 1.5 = 85. Output 1 is its
  // mirror image.
  EXPECT_NEAR(GetRValue(GetPixel(two.dc, 0, 0)), 85, 1);
  EXPECT_NEAR(GetRValue(GetPixel(two.dc, 1, 0)), 85, 1);
}

TEST(StretchDIBits, HalftoneInterpolatesWhenEnlarging) {
  GreyDib ramp(2, 1, [](int x, int) { return x ? 200 : 0; });
  DibDc dst(8, 1, 24);
  ramp.draw(dst.dc, 8, 1);
  // Outputs sample at (i + 1/2) / 4 - 1/2: 0 and 0 at the clamped edge, then 25, 75, 125, 175, then 200.
  const int expected[8] = {0, 0, 25, 75, 125, 175, 200, 200};
  // Output 2 sits at 2.5 / 4 - 0.5 = 0.125, so it takes an eighth of 200, which is 25. Output 6
  // falls at 1.125, past the last input, and clamps to 200.
  for (int x = 0; x < 8; ++x) EXPECT_NEAR(GetRValue(GetPixel(dst.dc, x, 0)), expected[x], 1) << x;
}

TEST(StretchDIBits, HalftoneKeepsFlatColoursAndEqualSizesExact) {
  GreyDib flat(37, 23, [](int, int) { return 77; });
  // One reduction, one enlargement and one equal size. The comparison has no tolerance, so weights
  // that did not add up to exactly one would show as a drift from 77.
  for (auto [w, h] : {std::pair{11, 5}, std::pair{90, 41}, std::pair{37, 23}}) {
    DibDc dst(w, h, 32);
    flat.draw(dst.dc, w, h);
    EXPECT_TRUE(SameImage(Blank(w, h, RGB(77, 77, 77)), Capture(dst.dc, w, h), "halftone-flat"));
  }
  // A flat picture cannot reveal blur at equal size; this one changes colour at every pixel, so it
  // can.
  SourceDib src(9, 7, 24, true);
  DibDc same(9, 7, 24);
  SetStretchBltMode(same.dc, HALFTONE);
  StretchDIBits(same.dc, 0, 0, 9, 7, 0, 0, 9, 7, src.pixels.data(), src.info.get(), DIB_RGB_COLORS, SRCCOPY);
  Image expected = Blank(9, 7, 0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) expected.at(x, y) = src.at(x, y);
  EXPECT_TRUE(SameImage(expected, Capture(same.dc, 9, 7), "halftone-same-size"));
}

// The resampler reads 24- and 32-bit rows in place; that must give what
// fetching every row as colours gives. VORLIX_GDI_SEED=n reruns one case.
TEST(Resampler, RowsReadInPlaceMatchFetchedRows) {
  const char* forced = std::getenv("VORLIX_GDI_SEED");
  int cases = forced ? 1 : 300;
  for (int k = 0; k < cases; ++k) {
    // Each seeded test reads the same variable but builds its own kind of case from the number, so
    // a seed is meaningful only in the test that reported it.
    unsigned seed = forced ? unsigned(std::strtoul(forced, nullptr, 10)) : 5000u + unsigned(k);
    std::mt19937 rng(seed);
    // The order of the draws defines the case: adding or moving one changes what every reported
    // seed stands for.
    int bits = rng() % 2 ? 24 : 32;
    int sw = 1 + int(rng() % 40), sh = 1 + int(rng() % 30), ow = 1 + int(rng() % 50), oh = 1 + int(rng() % 40);
    vorlix::Surface s;
    s.width = sw, s.height = sh, s.bitsPerPixel = bits;
    s.stride = ptrdiff_t(vorlix::DibRowBytes(sw, bits));
    s.owned.resize(size_t(s.stride) * size_t(sh));
    for (uint8_t& b : s.owned) b = uint8_t(rng());
    // Must follow the resize, which allocates the buffer. With a positive stride the first row in
    // memory is the top one.
    s.top = s.owned.data();
    vorlix::PixelLayout layout{bits == 24 ? vorlix::PixelFormat::Bgr24 : vorlix::PixelFormat::Bgrx32, nullptr};
    // Both starts lie below the output size, so the requested part has at least one pixel.
    int x0 = int(rng() % unsigned(ow)), y0 = int(rng() % unsigned(oh));
    vorlix::ResampleRequest request{&s, layout, RECT{0, 0, sw, sh}, ow, oh, RECT{x0, y0, ow, oh}};
    vorlix::Resampler inPlace(request);
    // Set between the two constructions; the comparison relies on the first resampler having taken
    // its settings already.
    request.general = true;
    vorlix::Resampler fetched(request);
    for (int y = y0; y < oh; ++y) {
      const uint32_t* a = inPlace.row(y);
      // Rows are numbered in the whole output, but entry 0 of a row is column x0, which leaves ow
      // - x0 entries. Both calls must return the same pointer, since together they delimit one
      // range.
      std::vector<uint32_t> expected(fetched.row(y), fetched.row(y) + (ow - x0));
      for (int x = 0; x < ow - x0; ++x)
        ASSERT_EQ(a[x], expected[size_t(x)]) << "seed " << seed << " " << sw << "x" << sh << " to " << ow << "x" << oh;
    }
  }
}

namespace {

struct RandomSurface {
  // About three bytes in four climb slowly with small noise, the rest are fully random. The
  // surface points into its own buffer, so a copy of this object would still point into the
  // original's.
  RandomSurface(std::mt19937& rng, int width, int height, int bits) {
    s.width = width, s.height = height, s.bitsPerPixel = bits;
    s.stride = ptrdiff_t(vorlix::DibRowBytes(width, bits));
    s.owned.resize(size_t(s.stride) * size_t(height));
    // Smooth runs with noise on top, so that sums near rounding edges happen.
    for (size_t i = 0; i < s.owned.size(); ++i) s.owned[i] = uint8_t(rng() % 4 ? i / 7 + rng() % 3 : rng());
    s.top = s.owned.data();
  }
  vorlix::Surface s;
};

}  // namespace

// Each tier of vector kernels against the plain one, over reductions weak
// and strong (many taps a row, more rows an output than the ring holds),
// enlargements, parts that start anywhere, and rows read in place or fetched.
TEST(Resampler, EveryKernelTierMatchesThePlainOne) {
  const char* forced = std::getenv("VORLIX_GDI_SEED");
  int cases = forced ? 1 : 400;
  for (int k = 0; k < cases; ++k) {
    unsigned seed = forced ? unsigned(std::strtoul(forced, nullptr, 10)) : 7000u + unsigned(k);
    std::mt19937 rng(seed);
    int bits = rng() % 2 ? 24 : 32;
    int sw = 1 + int(rng() % 500), sh = 1 + int(rng() % 90);
    int across = 1 + int(rng() % 40), down = 1 + int(rng() % 40);  // reduction factors
    // Three cases in four reduce. The floor of 1 matters when the factor exceeds the size: 10 / 40
    // would give no columns at all.
    int ow = rng() % 4 ? std::max(1, sw / across) : sw + int(rng() % 300);
    int oh = rng() % 4 ? std::max(1, sh / down) : sh + int(rng() % 50);
    RandomSurface source(rng, sw, sh, bits);
    vorlix::PixelLayout layout{bits == 24 ? vorlix::PixelFormat::Bgr24 : vorlix::PixelFormat::Bgrx32, nullptr};
    int x0 = rng() % 3 ? 0 : int(rng() % unsigned(ow)), y0 = rng() % 3 ? 0 : int(rng() % unsigned(oh));
    vorlix::ResampleRequest request{&source.s, layout, RECT{0, 0, sw, sh}, ow, oh, RECT{x0, y0, ow, oh}};
    request.general = rng() % 4 == 0;
    request.kernels = vorlix::ResampleKernels::Portable;
    vorlix::Resampler plain(request);
    std::vector<std::unique_ptr<vorlix::Resampler>> tiers;
    // The order fixes the tier number in failure messages: 0 is Fastest, 1 is UpToSse41. The
    // request is changed before each construction and otherwise stays as the plain resampler had
    // it.
    for (auto kernels : {vorlix::ResampleKernels::Fastest, vorlix::ResampleKernels::UpToSse41}) {
      request.kernels = kernels;
      tiers.push_back(std::make_unique<vorlix::Resampler>(request));
    }
    for (int y = y0; y < oh; ++y) {
      std::vector<uint32_t> expected(plain.row(y), plain.row(y) + (ow - x0));
      for (size_t t = 0; t < tiers.size(); ++t) {
        const uint32_t* got = tiers[t]->row(y);
        for (int x = 0; x < ow - x0; ++x)
          ASSERT_EQ(got[x], expected[size_t(x)])
              << "seed " << seed << " tier " << t << " " << sw << "x" << sh << " to " << ow << "x" << oh << " at " << x
              << "," << y << (request.general ? " fetched" : "");
      }
    }
  }
}

// A large stretch is shared out in bands of rows; together they must draw
// what one resampler gives, wherever the destination sits in the DC.
TEST(StretchDIBits, HalftoneInBandsMatchesOneResampler) {
  std::mt19937 rng(99);
  const int sw = 1703, sh = 1301, ow = 1100, oh = 700, dx = 3, dy = 5;
  RandomSurface source(rng, sw, sh, 24);
  // The surface's bytes are passed as a DIB, which works because both use the same row stride; the
  // negative height says the first row is the top one.
  Info info(sw, -sh, 24);
  DibDc dst(ow + 10, oh + 10, 32);
  SetStretchBltMode(dst.dc, HALFTONE);
  StretchDIBits(dst.dc, dx, dy, ow, oh, 0, 0, sw, sh, source.s.owned.data(), info.get(), DIB_RGB_COLORS, SRCCOPY);
  vorlix::ResampleRequest request{&source.s, {vorlix::PixelFormat::Bgr24, nullptr}, RECT{0, 0, sw, sh}, ow, oh,
                                  RECT{0, 0, ow, oh}};
  // The reference uses the plain kernels while the drawing call makes its own choice, so this test
  // also needs the tiers to agree.
  request.kernels = vorlix::ResampleKernels::Portable;
  vorlix::Resampler whole(request);
  for (int y = 0; y < oh; ++y) {
    const uint32_t* expected = whole.row(y);
    const uint8_t* got = dst.row(dy + y) + 4 * dx;
    // The three colour bytes are joined as 0xRRGGBB, the form the resampler returns; the
    // destination's fourth byte is left out of the comparison.
    for (int x = 0; x < ow; ++x)
      ASSERT_EQ(got[4 * x] | got[4 * x + 1] << 8 | got[4 * x + 2] << 16, int(expected[x])) << x << "," << y;
  }
}
