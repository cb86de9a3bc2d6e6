// BitBlt SRCCOPY between every pair of formats (DIB sections of 1, 8, 24 and
// 32 bits, the 8-bit palette device, 16- and 32-bit screens), clipping at the
// four edges of source and destination, window origins and clips, and moves
// within one surface.
#include <functional>
#include <memory>

#include "support.h"

using namespace gdi_test;

namespace {

// Colours every format can show exactly (the 8-bit tables and the static
// system colours hold them; 5-6-5 keeps 0 and 255).
const COLORREF kEight[] = {RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
                           RGB(0, 0, 255),   RGB(255, 255, 0),   RGB(0, 255, 255), RGB(255, 0, 255)};

// The screen flag picks what Make builds: a ScreenSurface when set, otherwise a DibDc. The name
// only labels the compared images.
struct Kind {
  const char* name;
  int bits;
  bool screen;
};
const Kind kKinds[] = {{"dib1", 1, false},  {"dib8", 8, false},   {"dib24", 24, false}, {"dib32", 32, false},
                       {"device8", 8, true}, {"screen16", 16, true}, {"screen32", 32, true}};

// A DC of a kind, owning whatever holds its pixels.
struct Target {
  std::unique_ptr<DibDc> dib;
  std::unique_ptr<ScreenSurface> screen;
  // Make sets exactly one of the two pointers, and dc() relies on that: with no dib it
  // dereferences screen unchecked.
  HDC dc() const { return dib ? dib->dc : screen->dc; }
};
Target Make(const Kind& k, int w, int h) {
  Target t;
  if (k.screen) {
    t.screen = std::make_unique<ScreenSurface>(w, h, k.bits);
  } else {
    // A 1-bit table has room for two colours. They are the first two of kEight in the same order,
    // so Pattern with two colours stays within it.
    std::vector<COLORREF> table = k.bits == 1 ? std::vector<COLORREF>{RGB(0, 0, 0), RGB(255, 255, 255)}
                                              : std::vector<COLORREF>(std::begin(kEight), std::end(kEight));
    t.dib = std::make_unique<DibDc>(w, h, k.bits, true, table);
  }
  return t;
}

// Steps of 3 across and 5 down make horizontal and vertical neighbours differ, with 8 colours as
// with 2, so a copy shifted by one pixel along a row or column shows. With 8 colours, (2, 1) gives
// 11 % 8 = 3, green.
COLORREF Pattern(int x, int y, int colours) { return kEight[(x * 3 + y * 5) % colours]; }

void Paint(HDC dc, int w, int h, int colours) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(dc, x, y, Pattern(x, y, colours));
}

}  // namespace

TEST(BitBlt, CopiesBetweenEveryPairOfFormats) {
  // The device8 kind matches colours against the shared system palette, so the result must not
  // depend on what was realised before.
  vorlix::GdiResetSystemPalette();
  for (const Kind& from : kKinds)
    for (const Kind& to : kKinds) {
      // If either side has 1 bit, only black and white survive the copy.
      int colours = from.bits == 1 || to.bits == 1 ? 2 : 8;
      Target src = Make(from, 11, 7), dst = Make(to, 13, 9);
      Paint(src.dc(), 11, 7, colours);
      FillDc(dst.dc(), RECT{0, 0, 13, 9}, RGB(0, 0, 0));
      // The 11x7 block ends exactly at the right edge (2 + 11 = 13) and leaves columns 0 and 1 and
      // rows 0 and 8 black, where stray pixels would show.
      ASSERT_TRUE(BitBlt(dst.dc(), 2, 1, 11, 7, src.dc(), 0, 0, SRCCOPY));
      Image expected = Blank(13, 9, RGB(0, 0, 0));
      for (int y = 1; y < 8; ++y)
        for (int x = 2; x < 13; ++x) expected.at(x, y) = Pattern(x - 2, y - 1, colours);
      EXPECT_TRUE(SameImage(expected, Capture(dst.dc(), 13, 9), std::string("blit-") + from.name + "-" + to.name));
    }
}

TEST(BitBlt, SameFormatsCopyTheBytesUnchanged) {
  for (int bits : {1, 8, 24, 32}) {
    // Entries 0 and 2 are the same colour, so a copy that went through colours instead of values
    // could turn a 2 into a 0.
    DibDc a(37, 5, bits, true, {RGB(1, 2, 3), RGB(4, 5, 6), RGB(1, 2, 3)}), b(37, 5, bits, false, {RGB(1, 2, 3), RGB(4, 5, 6), RGB(1, 2, 3)});
    for (size_t i = 0; i < a.rowBytes * 5; ++i) a.bits[i] = uint8_t(i * 13 + 1);
    if (bits == 8)
      for (size_t i = 0; i < a.rowBytes * 5; ++i) a.bits[i] %= 3;  // duplicate colours keep their values
    BitBlt(b.dc, 0, 0, 37, 5, a.dc, 0, 0, SRCCOPY);
    // Bytes of a row that hold pixels: 5, 37, 111 and 148 for the four depths. The padding after
    // them is not compared.
    size_t used = (size_t(37) * size_t(bits) + 7) / 8;
    for (int y = 0; y < 5; ++y) {
      if (bits == 32) used = 37 * 4;
      for (size_t i = 0; i < used; ++i) {
        // At 1 bit the last byte holds 37 % 8 = 5 pixels, so the mask is 0xFF << 3 = 0xF8 and the
        // three padding bits are ignored.
        uint8_t mask = bits == 1 && i == used - 1 ? uint8_t(0xFF << (8 - 37 % 8)) : 0xFF;
        ASSERT_EQ(a.row(y)[i] & mask, b.row(y)[i] & mask) << bits << " bits, row " << y << " byte " << i;
      }
    }
  }
}

// Each edge of source and destination cuts the copy; what lies outside is not drawn.
TEST(BitBlt, ClipsAtEveryEdgeOfSourceAndDestination) {
  struct Case {
    const char* name;
    // Destination position and size, then the source origin. In source-left, sx = -2 leaves the
    // first two columns without a source, so drawing starts at column 5 instead of 3.
    int x, y, w, h, sx, sy;
  } cases[] = {
      {"source-left", 3, 3, 6, 4, -2, 1},   {"source-top", 3, 3, 6, 4, 1, -3},
      {"source-right", 3, 3, 6, 4, 7, 1},   {"source-bottom", 3, 3, 6, 4, 1, 5},
      {"dest-left", -3, 2, 6, 4, 0, 0},     {"dest-top", 2, -2, 6, 4, 0, 0},
      {"dest-right", 9, 2, 6, 4, 0, 0},     {"dest-bottom", 2, 7, 6, 4, 0, 0},
      {"all-around", -4, -4, 30, 30, -3, -2}, {"nothing", 2, 2, 0, 5, 0, 0},
      {"wholly-outside", 2, 2, 4, 4, 40, 0},
  };
  const int sw = 10, sh = 8, dw = 12, dh = 10;
  for (const Case& c : cases) {
    DibDc src(sw, sh, 24), dst(dw, dh, 32);
    Paint(src.dc, sw, sh, 8);
    FillDc(dst.dc, RECT{0, 0, dw, dh}, RGB(0, 0, 0));
    BitBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, SRCCOPY);
    Image expected = Blank(dw, dh, RGB(0, 0, 0));
    for (int y = c.y; y < c.y + c.h; ++y)
      for (int x = c.x; x < c.x + c.w; ++x) {
        // The expected image is worked out pixel by pixel: each destination pixel is traced back
        // to its source pixel and drawn only if both lie inside their surfaces.
        int px = x - c.x + c.sx, py = y - c.y + c.sy;
        if (x >= 0 && y >= 0 && x < dw && y < dh && px >= 0 && py >= 0 && px < sw && py < sh)
          expected.at(x, y) = Pattern(px, py, 8);
      }
    EXPECT_TRUE(SameImage(expected, Capture(dst.dc, dw, dh), std::string("clip-") + c.name));
  }
}

TEST(BitBlt, WindowDcsUseTheirOriginAndClip) {
  vorlix::Surface s;
  s.width = 12, s.height = 10, s.bitsPerPixel = 32, s.stride = 48;
  s.owned.assign(480, 0);
  s.top = s.owned.data();
  vorlix::Region clip(RECT{3, 2, 10, 9});
  HDC window = vorlix::DcCreateForSurface(nullptr, &s, POINT{3, 2}, clip);
  DibDc src(20, 20, 24);
  Paint(src.dc, 20, 20, 8);
  // With the origin at (3, 2), the copy starts at surface pixel (2, 1), outside the clip. The
  // first pixel shown is (3, 2), which holds source pixel (1, 1).
  BitBlt(window, -1, -1, 20, 20, src.dc, 0, 0, SRCCOPY);
  DibDc seen(12, 10, 32);
  // A second DC on the same surface, clipped only to its full size, so that pixels drawn outside
  // the window's clip would be seen too.
  HDC whole = vorlix::DcCreateForSurface(nullptr, &s, POINT{0, 0}, vorlix::Region(RECT{0, 0, 12, 10}));
  BitBlt(seen.dc, 0, 0, 12, 10, whole, 0, 0, SRCCOPY);
  Image expected = Blank(12, 10, RGB(0, 0, 0));
  for (int y = 2; y < 9; ++y)
    for (int x = 3; x < 10; ++x) expected.at(x, y) = Pattern(x - 3 + 1, y - 2 + 1, 8);
  EXPECT_TRUE(SameImage(expected, Capture(seen.dc, 12, 10), "window-origin-clip"));
  vorlix::DcDestroy(window);
  vorlix::DcDestroy(whole);
}

TEST(BitBlt, OverlappingMovesWithinOneSurface) {
  struct Case {
    // Moves in different directions need different copying orders. For (3, 0), columns 2 to 7 go
    // to 5 to 10: copying left to right in place would overwrite column 5 before it was read.
    int dx, dy;
  } cases[] = {{3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, 3}, {-2, -1}, {-1, 1}};
  for (const Case& c : cases) {
    DibDc d(12, 9, 24);
    Paint(d.dc, 12, 9, 8);
    BitBlt(d.dc, 2 + c.dx, 2 + c.dy, 6, 5, d.dc, 2, 2, SRCCOPY);
    Image expected = Blank(12, 9, 0);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) expected.at(x, y) = Pattern(x, y, 8);
    // The moved block is computed from Pattern, not from pixels already replaced. Two moves leave
    // the surface: (-3, 0) reaches column -1 and (2, 3) reaches row 9, which is why only left and
    // bottom are tested.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x)
        if (2 + c.dx + x >= 0 && 2 + c.dy + y < 9) expected.at(2 + c.dx + x, 2 + c.dy + y) = Pattern(2 + x, 2 + y, 8);
    EXPECT_TRUE(SameImage(expected, Capture(d.dc, 12, 9), "move-" + std::to_string(c.dx) + "-" + std::to_string(c.dy)));
  }
}
