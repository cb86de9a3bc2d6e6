// What each effect shows part-way through a transition, to the pixel. The
// steps run in order at a few progress values, as the engine would pace
// them, over an old picture and from a new frame that both carry a pattern
// that differs at every pixel, so a copy one pixel off, a band one row too
// short or a strip that travelled the wrong distance shows. After every step
// the view is compared with an independent statement of the effect's rule:
// for each client pixel, whether it shows the new frame (and which pixel of
// it), the background, or still the old picture.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "transition/effects.h"
#include "transition/work_surface.h"
#include "transition_fixture.h"

namespace transitiontest {
namespace {

// Every pixel of the new frame and of the old picture has its own colour;
// the two never share a blue value with each other or with the background.
COLORREF NewAt(int sx, int sy) { return RGB(sx & 0xFF, sy & 0xFF, 200 + ((sx / 256 + 2 * (sy / 256)) & 3)); }
COLORREF OldAt(int cx, int cy) { return RGB((cx * 3) & 0xFF, (cy * 3) & 0xFF, 40 + ((cx * 3 / 256) & 7)); }

struct Geometry {
  const char* name;
  int x, y, w, h;                            // the source frame in client coordinates
  int unionLeft, unionTop, unionRight, unionBottom;
};

// Even sides inside a larger union (the old picture was bigger); odd sides
// that are their own union; a frame wider than 100 pixels in both
// directions on odd offsets, so blinds have several periods.
const Geometry kGeometries[] = {
    {"even, larger union", 100, 60, 200, 150, 80, 40, 320, 250},
    {"odd, own union", 101, 57, 237, 171, 101, 57, 338, 228},
    {"odd offsets, 301 x 213", 33, 45, 301, 213, 33, 45, 334, 258},
};

// One client pixel as the rule states it.
struct Expected {
  enum Kind { Old, New, Background } kind = Old;
  int sx = 0, sy = 0;  // the new frame's pixel, for New
};

Expected NewPixel(int sx, int sy) { return {Expected::New, sx, sy}; }
Expected Background() { return {Expected::Background, 0, 0}; }

bool In(int v, int from, int to) { return v >= from && v < to; }

// The pixel of the new frame at client (cx, cy) when the rectangle [l, r) x
// [t, b) of the client holds the frame as placed at (x, y); copies never
// reach outside the frame itself.
bool Revealed(const Geometry& g, int cx, int cy, int l, int t, int r, int b) {
  return In(cx, l, r) && In(cy, t, b) && In(cx, g.x, g.x + g.w) && In(cy, g.y, g.y + g.h);
}

using Rule = Expected (*)(const Geometry&, int p, int cx, int cy);

Expected AtRest(const Geometry& g, int cx, int cy, bool shown) {
  return shown ? NewPixel(cx - g.x, cy - g.y) : Expected{};
}

// ---- wipes and doors: a growing band of the frame in place -----------------
Expected WipeFromLeft(const Geometry& g, int p, int cx, int cy) {
  return AtRest(g, cx, cy, Revealed(g, cx, cy, g.x, g.y, g.x + p * g.w / 99, g.y + g.h));
}
Expected WipeFromRight(const Geometry& g, int p, int cx, int cy) {
  return AtRest(g, cx, cy, Revealed(g, cx, cy, g.x + g.w - p * g.w / 99, g.y, g.x + g.w, g.y + g.h));
}
Expected WipeFromTop(const Geometry& g, int p, int cx, int cy) {
  return AtRest(g, cx, cy, Revealed(g, cx, cy, g.x, g.y, g.x + g.w, g.y + p * g.h / 99));
}
Expected WipeFromBottom(const Geometry& g, int p, int cx, int cy) {
  return AtRest(g, cx, cy, Revealed(g, cx, cy, g.x, g.y + g.h - p * g.h / 99, g.x + g.w, g.y + g.h));
}
Expected DoorsCloseH(const Geometry& g, int p, int cx, int cy) {
  const int k = p * g.w / 198;
  return AtRest(g, cx, cy, In(cy, g.y, g.y + g.h) && (In(cx, g.x, g.x + k) || In(cx, g.x + g.w - k, g.x + g.w)));
}
Expected DoorsOpenH(const Geometry& g, int p, int cx, int cy) {
  const int k = p * g.w / 198, middle = g.x + g.w / 2;
  return AtRest(g, cx, cy, Revealed(g, cx, cy, middle - k, g.y, middle + k, g.y + g.h));
}
Expected DoorsCloseV(const Geometry& g, int p, int cx, int cy) {
  const int k = p * g.h / 198;
  return AtRest(g, cx, cy, In(cx, g.x, g.x + g.w) && (In(cy, g.y, g.y + k) || In(cy, g.y + g.h - k, g.y + g.h)));
}
Expected DoorsOpenV(const Geometry& g, int p, int cx, int cy) {
  const int k = p * g.h / 198, middle = g.y + g.h / 2;
  return AtRest(g, cx, cy, Revealed(g, cx, cy, g.x, middle - k, g.x + g.w, middle + k));
}

// ---- corners: a rectangle one pixel larger than the extents ----------------
template <bool Right, bool Bottom>
Expected Corner(const Geometry& g, int p, int cx, int cy) {
  const int kw = p * g.w / 99, kh = p * g.h / 99;
  if (kw <= 0 || kh <= 0) return {};
  const int l = Right ? g.x + g.w - kw - 1 : g.x, t = Bottom ? g.y + g.h - kh - 1 : g.y;
  return AtRest(g, cx, cy, Revealed(g, cx, cy, l, t, l + kw + 1, t + kh + 1));
}

// ---- centre and edge shapes -------------------------------------------------
Expected BoxIn(const Geometry& g, int p, int cx, int cy) {
  const int kw = (p * g.w / 2) / 100, kh = (p * g.h / 2) / 100;
  const bool band = In(cy, g.y, g.y + kh) || In(cy, g.y + g.h - kh, g.y + g.h) || In(cx, g.x, g.x + kw) ||
                    In(cx, g.x + g.w - kw, g.x + g.w);
  return AtRest(g, cx, cy, band && Revealed(g, cx, cy, g.x, g.y, g.x + g.w, g.y + g.h));
}
Expected BoxOut(const Geometry& g, int p, int cx, int cy) {
  const int kw = (p * g.w / 2) / 100, kh = (p * g.h / 2) / 100;
  const int l = g.x + g.w / 2 - kw, t = g.y + g.h / 2 - kh;
  return AtRest(g, cx, cy, Revealed(g, cx, cy, l, t, l + p * g.w / 100, t + p * g.h / 100));
}
Expected FourCorners(const Geometry& g, int p, int cx, int cy) {
  const int kw = (p * g.w / 2) / 100, kh = (p * g.h / 2) / 100;
  const bool column = In(cx, g.x, g.x + kw) || In(cx, g.x + g.w - kw, g.x + g.w);
  const bool row = In(cy, g.y, g.y + kh) || In(cy, g.y + g.h - kh, g.y + g.h);
  return AtRest(g, cx, cy, column && row);
}
// A full-width bar 2 kh high about the middle row, and a 2 kw wide arm above
// and below it; the lower arm starts kh below the lower half's first row.
Expected CrossOut(const Geometry& g, int p, int cx, int cy) {
  const int kw = (p * g.w / 2) / 100, kh = (p * g.h / 2) / 100;
  const int bar = g.y + g.h / 2, lowerHalf = g.y + (g.h - g.h / 2);
  const bool inBar = In(cy, bar - kh, bar + kh);
  const bool inArm = In(cx, g.x + g.w / 2 - kw, g.x + g.w / 2 + kw) &&
                     (In(cy, g.y, bar - kh) || In(cy, lowerHalf + kh, lowerHalf + g.h / 2));
  return AtRest(g, cx, cy, (inBar || inArm) && Revealed(g, cx, cy, g.x, g.y, g.x + g.w, g.y + g.h));
}

// ---- blinds: one line in every whole period of 100 ---------------------------
Expected BlindsV(const Geometry& g, int p, int cx, int cy) {
  const int c = cx - g.x;
  return AtRest(g, cx, cy, Revealed(g, cx, cy, g.x, g.y, g.x + g.w, g.y + g.h) && c / 100 < g.w / 100 && c % 100 <= p);
}
Expected BlindsH(const Geometry& g, int p, int cx, int cy) {
  const int r = cy - g.y;
  return AtRest(g, cx, cy, Revealed(g, cx, cy, g.x, g.y, g.x + g.w, g.y + g.h) && r / 100 < g.h / 100 && r % 100 <= p);
}

// ---- slides: the frame travels in, clearing everything its edge passed -------
// The frame's leading edge runs to T, half the union's spare room past the
// resting place; the frame stops at rest while the cleared band runs on.
Expected SlideFromTop(const Geometry& g, int p, int cx, int cy) {
  const int travelEnd = g.y + (g.unionBottom - g.unionTop - g.h) / 2 + g.h;
  const int top = p * travelEnd / 99 - g.h, at = top > g.y ? g.y : top;
  if (In(cx, g.x, g.x + g.w) && In(cy, at, at + g.h)) return NewPixel(cx - g.x, cy - at);
  return cy < top + g.h ? Background() : Expected{};
}
Expected SlideFromLeft(const Geometry& g, int p, int cx, int cy) {
  const int travelEnd = g.x + (g.unionRight - g.unionLeft - g.w) / 2 + g.w;
  const int left = p * travelEnd / 99 - g.w, at = left > g.x ? g.x : left;
  if (In(cy, g.y, g.y + g.h) && In(cx, at, at + g.w)) return NewPixel(cx - at, cy - g.y);
  return cx < left + g.w ? Background() : Expected{};
}

// ---- strips: rows of ten from the union's top, alternately from each side ----
Expected Strips(const Geometry& g, int p, int cx, int cy) {
  const int s = g.h < 10 ? g.h : 10, n = (g.h + s - 1) / s;
  if (cy < g.unionTop || cy >= g.unionTop + n * s) return {};
  const int i = (cy - g.unionTop) / s, pos = p * (g.x + g.w) / 99 - g.w;
  const int sy = cy - g.y;
  const bool fromFrame = In(sy, 0, g.h);
  if (i % 2 == 0) {
    const int left = kClientWidth - g.w - pos;
    if (cx >= kClientWidth - pos) return Background();
    if (In(cx, left, left + g.w) && fromFrame) return NewPixel(cx - left, sy);
    return {};
  }
  if (cx < pos) return Background();
  if (In(cx, pos, pos + g.w) && fromFrame) return NewPixel(cx - pos, sy);
  return {};
}

// ---- tiles: 40 x 40 tiles of the union, each also clearing the bands around
// the frame from the client origin out to the tile's far edges -------------
template <bool ByColumns>
Expected Tiles(const Geometry& g, int p, int cx, int cy) {
  const int cols = (g.unionRight - g.unionLeft + 40) / 40, rows = (g.unionBottom - g.unionTop + 40) / 40;
  const int count = cols * rows, drawn = std::min(count, count * (p + 1) / 99);
  const int fl = g.x, ft = g.y, fr = g.x + g.w, fb = g.y + g.h;
  auto isDrawn = [&](int c, int r) {
    if (c < 0 || r < 0 || c >= cols || r >= rows) return false;
    return (ByColumns ? c * rows + r : r * cols + c) < drawn;
  };
  if (In(cx, fl, fr) && In(cy, ft, fb)) {
    // The copy is 40 x 40 from where the tile meets the frame, not cut down
    // to the tile, so a tile that straddles the frame's left or top edge
    // also covers part of its right or lower neighbour.
    const int c = (cx - g.unionLeft) / 40, r = (cy - g.unionTop) / 40;
    for (int dc = 0; dc <= 1; ++dc)
      for (int dr = 0; dr <= 1; ++dr) {
        const int tc = c - dc, tr = r - dr;
        if (!isDrawn(tc, tr)) continue;
        const int tl = g.unionLeft + 40 * tc, tt = g.unionTop + 40 * tr;
        const int il = std::max(tl, fl), it = std::max(tt, ft);
        const bool meets = il < std::min(tl + 40, fr) && it < std::min(tt + 40, fb);
        if (meets && In(cx, il, il + 40) && In(cy, it, it + 40)) return NewPixel(cx - g.x, cy - g.y);
      }
    return {};
  }
  // Outside the frame a tile clears the band above the frame and the one
  // beside or below it, from the client origin out to the tile's far edges.
  for (int t = 0; t < drawn; ++t) {
    const int c = ByColumns ? t / rows : t % cols, r = ByColumns ? t % rows : t / cols;
    const int tr = g.unionLeft + 40 * c + 40, tb = g.unionTop + 40 * r + 40;
    if ((cx < tr && cy < ft) || (cx < fl && In(cy, ft, fb)) || (In(cx, fr, tr) && In(cy, ft, fb)) ||
        (cx < tr && In(cy, fb, tb)))
      return Background();
  }
  return {};
}

// Most effects redraw their whole revealed area in place at every step and
// never clear it, so the screen holds what any step so far revealed (the
// cross's arms, for one, move off a row its bar does not reach). The
// travelling effects (slides, strips) and those drawn piece by piece (tiles,
// blinds) are stated for the whole run up to p.
enum class Drawing { InPlace, WholeRun };

struct Effect {
  const char* name;
  EffectStep step;
  Rule rule;
  Drawing drawing = Drawing::InPlace;
};

const Effect kEffects[] = {
    {"SlideFromLeft", SlideFromLeftStep, SlideFromLeft, Drawing::WholeRun},
    {"SlideFromTop", SlideFromTopStep, SlideFromTop, Drawing::WholeRun},
    {"WipeFromLeft", WipeFromLeftStep, WipeFromLeft},
    {"WipeFromRight", WipeFromRightStep, WipeFromRight},
    {"WipeFromTop", WipeFromTopStep, WipeFromTop},
    {"WipeFromBottom", WipeFromBottomStep, WipeFromBottom},
    {"DoorsCloseH", DoorsCloseHStep, DoorsCloseH},
    {"DoorsOpenH", DoorsOpenHStep, DoorsOpenH},
    {"DoorsCloseV", DoorsCloseVStep, DoorsCloseV},
    {"DoorsOpenV", DoorsOpenVStep, DoorsOpenV},
    {"Strips", StripsStep, Strips, Drawing::WholeRun},
    {"CornerTopRight", CornerTopRightStep, Corner<true, false>},
    {"CornerBottomRight", CornerBottomRightStep, Corner<true, true>},
    {"CornerTopLeft", CornerTopLeftStep, Corner<false, false>},
    {"CornerBottomLeft", CornerBottomLeftStep, Corner<false, true>},
    {"TilesRows", TilesRowsStep, Tiles<false>, Drawing::WholeRun},
    {"TilesColumns", TilesColumnsStep, Tiles<true>, Drawing::WholeRun},
    {"BlindsH", BlindsHStep, BlindsH, Drawing::WholeRun},
    {"BlindsV", BlindsVStep, BlindsV, Drawing::WholeRun},
    {"BoxIn", BoxInStep, BoxIn},
    {"BoxOut", BoxOutStep, BoxOut},
    {"FourCorners", FourCornersStep, FourCorners},
    {"CrossOut", CrossOutStep, CrossOut},
};

// The progress values a paced transition might draw, in order, starting
// from 0 as every transition does.
const int kProgress[] = {0, 1, 25, 50, 99};

void PutPixel(DisplayBitmap* surface, int x, int y, COLORREF c) {
  uint8_t* p = surface->bits + size_t(surface->height - 1 - y) * size_t(surface->bytesPerLine) + size_t(x) * 3;
  p[0] = GetBValue(c);
  p[1] = GetGValue(c);
  p[2] = GetRValue(c);
}

class EffectsPartWay : public TransitionFixture {
 protected:
  void SetUp() override {
    Open(32);
    windowDc = GetDC(view);
    background = CreateSolidBrush(kBackground);
  }
  void TearDown() override {
    DeleteObject(background);
    ReleaseDC(view, windowDc);
    TransitionFixture::TearDown();
  }

  // Puts the old picture on the whole client area.
  void DrawOld() {
    DisplayBitmap* old = WorkSurfaceCreate(kClientWidth, kClientHeight, kBlack);
    for (int y = 0; y < kClientHeight; ++y)
      for (int x = 0; x < kClientWidth; ++x) PutPixel(old, x, y, OldAt(x, y));
    HDC dc = CreateCompatibleDC(windowDc);
    HGDIOBJ previous = SelectObject(dc, old->handle);
    BitBlt(windowDc, 0, 0, kClientWidth, kClientHeight, dc, 0, 0, SRCCOPY);
    SelectObject(dc, previous);
    DeleteDC(dc);
    ViewDeleteFrame(old);
  }

  DisplayBitmap* MakeFrame(const Geometry& g) {
    DisplayBitmap* frame = WorkSurfaceCreate(g.w, g.h, kBlack);
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) PutPixel(frame, x, y, NewAt(x, y));
    return frame;
  }

  TransitionFrame FrameFor(const Geometry& g, DisplayBitmap* source, HDC sourceDc) const {
    TransitionFrame f{};
    f.window = view;
    f.windowDc = windowDc;
    f.sourceDc = sourceDc;
    f.composed = source;
    f.clientWidth = kClientWidth;
    f.clientHeight = kClientHeight;
    f.backgroundBrush = background;
    f.backgroundColour = kBackground;
    f.x = g.x;
    f.y = g.y;
    f.w = g.w;
    f.h = g.h;
    f.unionLeft = g.unionLeft;
    f.unionTop = g.unionTop;
    f.unionRight = g.unionRight;
    f.unionBottom = g.unionBottom;
    return f;
  }

  // The client pixels that differ from what `expected` says, a few listed.
  template <typename Want>
  std::string Mismatches(Want expected) const {
    GdiFlush();
    const vorlix::ScreenPixels s = screen->capture();
    std::string out;
    int count = 0;
    for (int cy = 0; cy < kClientHeight; ++cy)
      for (int cx = 0; cx < kClientWidth; ++cx) {
        const COLORREF want = expected(cx, cy), got = Pixel(s, cx + kViewRect.left, cy + kViewRect.top);
        if (want == got) continue;
        if (++count <= 4) {
          char line[120];
          std::snprintf(line, sizeof line, " (%d,%d) want %06lx got %06lx;", cx, cy, static_cast<unsigned long>(want),
                        static_cast<unsigned long>(got));
          out += line;
        }
      }
    if (count > 0) out = std::to_string(count) + " pixels differ:" + out;
    return out;
  }

  HDC windowDc = nullptr;
  HBRUSH background = nullptr;
};

COLORREF ColourOf(const Expected& e, int cx, int cy) {
  switch (e.kind) {
    case Expected::New:
      return NewAt(e.sx, e.sy);
    case Expected::Background:
      return kBackground;
    default:
      return OldAt(cx, cy);
  }
}

class EffectPartWay : public EffectsPartWay, public ::testing::WithParamInterface<Effect> {};

TEST_P(EffectPartWay, EveryStepShowsWhatTheRuleStates) {
  const Effect& e = GetParam();
  for (const Geometry& g : kGeometries) {
    DisplayBitmap* source = MakeFrame(g);
    HDC sourceDc = CreateCompatibleDC(windowDc);
    HGDIOBJ previous = SelectObject(sourceDc, source->handle);
    {
      DrawOld();
      TransitionFrame f = FrameFor(g, source, sourceDc);
      std::vector<int> drawn;
      for (int p : kProgress) {
        e.step(&f, p);
        f.previousProgress = p;
        drawn.push_back(p);
        if (p == 0) continue;
        auto expected = [&](int cx, int cy) {
          Expected now = e.rule(g, p, cx, cy);
          if (e.drawing == Drawing::InPlace)
            for (size_t i = 0; i + 1 < drawn.size() && now.kind == Expected::Old; ++i) now = e.rule(g, drawn[i], cx, cy);
          return ColourOf(now, cx, cy);
        };
        EXPECT_EQ(Mismatches(expected), "") << "at p = " << p << ", " << g.name;
      }
    }
    SelectObject(sourceDc, previous);
    DeleteDC(sourceDc);
    ViewDeleteFrame(source);
  }
}

INSTANTIATE_TEST_SUITE_P(All, EffectPartWay, ::testing::ValuesIn(kEffects),
                         [](const ::testing::TestParamInfo<Effect>& info) { return std::string(info.param.name); });

// The fade mixes every byte afresh from the old picture, which stays as it
// was loaded: new x a + old x (256 - a), a = p x 256 / 100, shifted down by
// 8; outside the frame the old picture stays.
TEST_F(EffectsPartWay, TheFadeMixesEachPixelWithTheOldOneAtItsPlace) {
  const Geometry& g = kGeometries[1];
  DisplayBitmap* source = MakeFrame(g);
  DisplayBitmap* old = WorkSurfaceCreate(g.w, g.h, kBlack);
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) PutPixel(old, x, y, OldAt(g.x + x, g.y + y));
  DrawOld();
  TransitionFrame f = FrameFor(g, source, nullptr);
  f.fadeOld = old;
  for (int p : kProgress) {
    FadeStep(&f, p);
    f.previousProgress = p;
    const int a = p * 256 / 100;
    auto mix = [a](int n, int o) { return (n * a + o * (256 - a)) >> 8; };
    EXPECT_EQ(Mismatches([&](int cx, int cy) {
                const COLORREF was = OldAt(cx, cy);
                if (!In(cx, g.x, g.x + g.w) || !In(cy, g.y, g.y + g.h)) return was;
                const COLORREF n = NewAt(cx - g.x, cy - g.y);
                return RGB(mix(GetRValue(n), GetRValue(was)), mix(GetGValue(n), GetGValue(was)),
                           mix(GetBValue(n), GetBValue(was)));
              }),
              "")
        << "p = " << p;
  }
  ViewDeleteFrame(old);
  ViewDeleteFrame(source);
}

}  // namespace
}  // namespace transitiontest
