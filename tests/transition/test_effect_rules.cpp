// Single steps of an effect drawn at chosen progress values, for the rules
// whose arithmetic a whole transition does not pin down: what the first
// steps draw, how strips are cut and laid out, how many tiles cover the
// union, which columns the blinds reach, and the fade's mixing. The view
// shows solid red; the source frame is solid blue.
#include "transition/effects.h"
#include "transition/work_surface.h"
#include "transition_fixture.h"

namespace transitiontest {
namespace {

class EffectRules : public TransitionFixture {
 protected:
  void SetUp() override {
    Open(32);
    CBmpSetBitmapTransition(view, MakePicture(kClientWidth, kClientHeight, [](int, int) { return kRed; }), 1);
    Pump();
  }

  // Draws one step of `step` for a frame at `frame` (client coordinates)
  // whose union with the old picture is `area`, and returns the screen.
  vorlix::ScreenPixels Draw(EffectStep step, RECT frame, RECT area, int p, int q) {
    TransitionFrame f{};
    f.window = view;
    f.windowDc = GetDC(view);
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT client{0, 0, kClientWidth, kClientHeight};
    FillRect(f.windowDc, &client, red);
    DeleteObject(red);
    DisplayBitmap* source = WorkSurfaceCreate(frame.right - frame.left, frame.bottom - frame.top, kBlue);
    DisplayBitmap* old = WorkSurfaceCreate(source->width, source->height, kRed);
    f.sourceDc = CreateCompatibleDC(f.windowDc);
    HGDIOBJ previous = SelectObject(f.sourceDc, source->handle);
    f.composed = source;
    f.fadeOld = old;
    f.clientWidth = kClientWidth;
    f.clientHeight = kClientHeight;
    f.backgroundColour = kBackground;
    f.backgroundBrush = CreateSolidBrush(kBackground);
    f.previousProgress = q;
    f.x = frame.left;
    f.y = frame.top;
    f.w = source->width;
    f.h = source->height;
    f.unionLeft = area.left;
    f.unionTop = area.top;
    f.unionRight = area.right;
    f.unionBottom = area.bottom;
    step(&f, p);
    GdiFlush();
    SelectObject(f.sourceDc, previous);
    DeleteDC(f.sourceDc);
    DeleteObject(f.backgroundBrush);
    ReleaseDC(view, f.windowDc);
    ViewDeleteFrame(source);
    ViewDeleteFrame(old);
    return screen->capture();
  }
  // A pixel in the view's client coordinates.
  COLORREF At(const vorlix::ScreenPixels& s, int x, int y) const {
    return Pixel(s, x + kViewRect.left, y + kViewRect.top);
  }
  // How many pixels of the view differ from red.
  int Drawn(const vorlix::ScreenPixels& s) const {
    int n = 0;
    for (int y = 0; y < kClientHeight; ++y)
      for (int x = 0; x < kClientWidth; ++x) n += At(s, x, y) != kRed;
    return n;
  }
};

TEST_F(EffectRules, FirstStepsDrawNothing) {
  const RECT frame{100, 50, 300, 250};
  const struct {
    const char* name;
    EffectStep step;
  } atZero[] = {
      {"WipeFromLeft", WipeFromLeftStep},   {"WipeFromRight", WipeFromRightStep}, {"WipeFromTop", WipeFromTopStep},
      {"WipeFromBottom", WipeFromBottomStep}, {"DoorsCloseH", DoorsCloseHStep},   {"DoorsOpenH", DoorsOpenHStep},
      {"DoorsCloseV", DoorsCloseVStep},     {"DoorsOpenV", DoorsOpenVStep},       {"BoxIn", BoxInStep},
      {"BoxOut", BoxOutStep},               {"FourCorners", FourCornersStep},     {"CrossOut", CrossOutStep},
  };
  for (const auto& c : atZero) EXPECT_EQ(Drawn(Draw(c.step, frame, frame, 0, 0)), 0) << c.name;

  // Corners start only once both extents reach 1: a 50-pixel side needs p = 2.
  const RECT narrow{100, 50, 150, 250};
  EXPECT_EQ(Drawn(Draw(CornerTopLeftStep, narrow, narrow, 1, 0)), 0);
  const vorlix::ScreenPixels s = Draw(CornerTopLeftStep, narrow, narrow, 2, 1);
  EXPECT_EQ(Drawn(s), 2 * 5);  // (kw + 1) x (kh + 1) with kw = 1, kh = 4
  EXPECT_EQ(At(s, 101, 54), kBlue);
}

TEST_F(EffectRules, StripsAreCutInTensAndLaidOutFromTheUnionTop) {
  // At p = 99 odd strips stand at x and even strips at cw - w - x.
  const int x = 100, w = 200, evenX = kClientWidth - w - x;
  {
    const RECT frame{x, 50, x + w, 75};  // 25 rows: strips of 10, 10 and 5
    const vorlix::ScreenPixels s = Draw(StripsStep, frame, frame, 99, 98);
    EXPECT_EQ(At(s, evenX, 50), kBlue);
    EXPECT_EQ(At(s, evenX + w - 1, 59), kBlue);
    EXPECT_EQ(At(s, x, 60), kBlue);
    EXPECT_EQ(At(s, x + w - 1, 69), kBlue);
    EXPECT_EQ(At(s, x, 59), kRed);
    EXPECT_EQ(At(s, evenX, 70), kBlue);
    EXPECT_EQ(At(s, evenX, 74), kBlue);
    EXPECT_EQ(At(s, evenX, 75), kRed) << "the third strip holds only the frame's last 5 rows";
    // Plus the trails: each strip moved 4 pixels since p = 98 and clears
    // them over its full 10 rows, the third strip too.
    EXPECT_EQ(Drawn(s) - 25 * w, 3 * 4 * 10);
  }
  {
    const RECT frame{x, 50, x + w, 57};  // 7 rows: one strip
    const vorlix::ScreenPixels s = Draw(StripsStep, frame, frame, 99, 98);
    EXPECT_EQ(At(s, evenX, 56), kBlue);
    EXPECT_EQ(At(s, evenX, 57), kRed);
    EXPECT_EQ(At(s, x, 50), kRed);
  }
}

TEST_F(EffectRules, TilesCoverTheUnionWithOneSpareColumnAndRow) {
  // 400 x 300: 11 columns and 8 rows, 88 tiles; by p = 50 tiles 0 to 44
  // are drawn: four whole rows and the first tile of the fifth.
  const RECT frame{80, 60, 480, 360};
  const vorlix::ScreenPixels rows = Draw(TilesRowsStep, frame, frame, 50, 0);
  EXPECT_EQ(At(rows, 479, 219), kBlue);
  EXPECT_EQ(At(rows, 80, 220), kBlue);
  EXPECT_EQ(At(rows, 119, 259), kBlue);
  EXPECT_EQ(At(rows, 165, 240), kRed);
  EXPECT_EQ(At(rows, 479, 221), kRed);
  EXPECT_EQ(At(rows, 500, 100), kBackground) << "the spare column fills the band right of the frame";
  // By columns, 45 tiles are five whole columns of 8 and five of the sixth.
  const vorlix::ScreenPixels columns = Draw(TilesColumnsStep, frame, frame, 50, 0);
  EXPECT_EQ(At(columns, 279, 359), kBlue);
  EXPECT_EQ(At(columns, 280, 259), kBlue);
  EXPECT_EQ(At(columns, 300, 270), kRed);
  // From p = 98 on every tile has been drawn, and with them the bands from
  // the client origin out to the spare column's and row's far edges.
  EXPECT_EQ(Drawn(Draw(TilesRowsStep, frame, frame, 98, 0)), 520 * 380);
  EXPECT_EQ(Drawn(Draw(TilesRowsStep, frame, frame, 97, 0)), 520 * 380 - 40 * 20);
}

TEST_F(EffectRules, BlindsReachOnlyWholePeriodsUntilTheLastStep) {
  const RECT wide{100, 50, 350, 150};  // 250 columns: two periods, columns 0 to 199 by p = 99
  const vorlix::ScreenPixels v = Draw(BlindsVStep, wide, wide, 99, 0);
  EXPECT_EQ(At(v, 100, 60), kBlue);
  EXPECT_EQ(At(v, 299, 149), kBlue);
  EXPECT_EQ(At(v, 300, 60), kRed);
  EXPECT_EQ(Drawn(v), 200 * 100);
  const RECT tall{100, 50, 200, 300};  // 250 rows
  EXPECT_EQ(Drawn(Draw(BlindsHStep, tall, tall, 99, 0)), 200 * 100);
  // A step draws only the lines from the previous progress to this one.
  EXPECT_EQ(Drawn(Draw(BlindsVStep, wide, wide, 40, 30)), 11 * 2 * 100);
  const RECT narrow{100, 50, 199, 150};
  EXPECT_EQ(Drawn(Draw(BlindsVStep, narrow, narrow, 99, 0)), 0);
  // The last step leaves the whole frame drawn, lines past the periods included.
  // From 99 to 100: columns 99, 100, 199 and 200 of the periods, and 200 to 249.
  EXPECT_EQ(Drawn(Draw(BlindsVStep, wide, wide, 100, 99)), (3 + 50) * 100);
  EXPECT_EQ(Drawn(Draw(BlindsHStep, tall, tall, 100, 0)), 250 * 100);
  EXPECT_EQ(Drawn(Draw(BlindsVStep, narrow, narrow, 100, 99)), 99 * 100);
}

// In a view only a few lines high the travel end can stop a line short of
// the union's far edge, which the last step's band still clears.
TEST_F(EffectRules, TheLastStepOfASlideClearsTheWholeUnion) {
  const RECT tall{100, 2, 150, 9}, tallArea{100, 0, 150, 12};  // travel end 2 + 5 / 2 + 7 = 11
  const vorlix::ScreenPixels top = Draw(SlideFromTopStep, tall, tallArea, 100, 99);
  EXPECT_EQ(At(top, 120, 11), kBackground);
  EXPECT_EQ(At(top, 120, 12), kRed);
  const RECT wide{2, 100, 9, 150}, wideArea{0, 100, 12, 150};
  const vorlix::ScreenPixels left = Draw(SlideFromLeftStep, wide, wideArea, 100, 99);
  EXPECT_EQ(At(left, 11, 120), kBackground);
  EXPECT_EQ(At(left, 12, 120), kRed);
}

TEST_F(EffectRules, FadeMixesByProgress) {
  const RECT frame{100, 50, 300, 150};
  const struct {
    int p;
    COLORREF expected;
  } cases[] = {{0, kRed}, {50, RGB(127, 0, 127)}, {25, RGB(191, 0, 63)}, {100, kBlue}};
  for (const auto& c : cases) {
    const vorlix::ScreenPixels s = Draw(FadeStep, frame, frame, c.p, 0);
    EXPECT_EQ(At(s, 150, 100), c.expected) << c.p;
    EXPECT_EQ(At(s, 99, 100), kRed);
  }
}

}  // namespace
}  // namespace transitiontest
