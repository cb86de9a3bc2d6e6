// Every effect, on 32- and 8-bit screens, for a new picture smaller than the
// old one, a larger one and one larger than the view. While the transition
// runs, a probe reads the screen between steps: nothing is drawn outside the
// view, and every pixel inside is one the effect may show there (the old or
// the new screen at that place for effects that uncover the new picture in
// place, a colour of either screen for those that move it, a mix of the two
// for the fade). The last step of every effect leaves the new picture on
// screen exactly as the view's repaint after the transition draws it, for
// even and odd sizes alike.
#include <algorithm>
#include <tuple>

#include "transition/effects.h"
#include "transition/pace_frame.h"
#include "transition_fixture.h"

namespace transitiontest {
namespace {

enum class Motion { mix, inPlace, moving };

struct EffectCase {
  uint32_t mask;
  const char* name;
  Motion motion;
};

const EffectCase kEffects[] = {
    {EFFECT_FADE, "Fade", Motion::mix},
    {EFFECT_SLIDE_FROM_LEFT, "SlideFromLeft", Motion::moving},
    {EFFECT_SLIDE_FROM_TOP, "SlideFromTop", Motion::moving},
    {EFFECT_WIPE_FROM_LEFT, "WipeFromLeft", Motion::inPlace},
    {EFFECT_WIPE_FROM_RIGHT, "WipeFromRight", Motion::inPlace},
    {EFFECT_WIPE_FROM_TOP, "WipeFromTop", Motion::inPlace},
    {EFFECT_WIPE_FROM_BOTTOM, "WipeFromBottom", Motion::inPlace},
    {EFFECT_DOORS_CLOSE_H, "DoorsCloseH", Motion::inPlace},
    {EFFECT_DOORS_OPEN_H, "DoorsOpenH", Motion::inPlace},
    {EFFECT_DOORS_CLOSE_V, "DoorsCloseV", Motion::inPlace},
    {EFFECT_DOORS_OPEN_V, "DoorsOpenV", Motion::inPlace},
    {EFFECT_STRIPS, "Strips", Motion::moving},
    {EFFECT_CORNER_TOP_RIGHT, "CornerTopRight", Motion::inPlace},
    {EFFECT_CORNER_BOTTOM_RIGHT, "CornerBottomRight", Motion::inPlace},
    {EFFECT_CORNER_TOP_LEFT, "CornerTopLeft", Motion::inPlace},
    {EFFECT_CORNER_BOTTOM_LEFT, "CornerBottomLeft", Motion::inPlace},
    {EFFECT_TILES_ROWS, "TilesRows", Motion::inPlace},
    {EFFECT_TILES_COLUMNS, "TilesColumns", Motion::inPlace},
    {EFFECT_BLINDS_H, "BlindsH", Motion::inPlace},
    {EFFECT_BLINDS_V, "BlindsV", Motion::inPlace},
    {EFFECT_BOX_IN, "BoxIn", Motion::inPlace},
    {EFFECT_BOX_OUT, "BoxOut", Motion::inPlace},
    {EFFECT_FOUR_CORNERS, "FourCorners", Motion::inPlace},
    {EFFECT_CROSS_OUT, "CrossOut", Motion::inPlace},
};
static_assert(std::size(kEffects) == EFFECT_COUNT);

struct SizeCase {
  const char* name;
  int oldWidth, oldHeight, newWidth, newHeight;
};

// Even sizes with even differences, so that the composed frame centres the
// new picture exactly where the view puts it. A picture larger than the view
// is fitted into it, so the largest new frame fills the view.
const SizeCase kSizes[] = {
    {"Smaller", 400, 300, 240, 160},
    {"Larger", 200, 160, 480, 360},
    {"FillingTheView", 320, 240, kClientWidth, kClientHeight},
};

// A whole screen as expected, one COLORREF a pixel.
std::vector<COLORREF> Render(const Shown& shown) {
  std::vector<COLORREF> out(size_t(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) out[size_t(y) * kScreenWidth + x] = shown.at(x, y);
  return out;
}

bool Between(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

bool IsMix(COLORREF c, COLORREF a, COLORREF b) {
  return Between(GetRValue(c), GetRValue(a), GetRValue(b)) && Between(GetGValue(c), GetGValue(a), GetGValue(b)) &&
         Between(GetBValue(c), GetBValue(a), GetBValue(b));
}

using Param = std::tuple<int, int, int>;  // effect index, size case, depth

class Effects : public TransitionFixture, public ::testing::WithParamInterface<Param> {
 protected:
  const EffectCase& effect() const { return kEffects[std::get<0>(GetParam())]; }
  const SizeCase& sizes() const { return kSizes[std::get<1>(GetParam())]; }
  int depth() const { return std::get<2>(GetParam()); }

  // The first fault a probe finds in the screen between steps, or "".
  std::string CheckStep(const vorlix::ScreenPixels& pixels) {
    bool differsFromOld = false, differsFromNew = false;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const size_t i = size_t(y) * kScreenWidth + x;
        const COLORREF got = AsColour(pixels.rgb[i]), was = oldScreen[i], will = newScreen[i];
        differsFromOld |= got != was;
        differsFromNew |= got != will;
        if (got == was || got == will) continue;
        const bool inView = was != kOutside;
        bool allowed = false;
        if (inView && effect().motion == Motion::moving)
          allowed = std::find(colours.begin(), colours.end(), got) != colours.end();
        if (inView && effect().motion == Motion::mix) allowed = depth() <= 8 || IsMix(got, was, will);
        if (!allowed)
          return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(got) +
                 ", neither " + std::to_string(was) + " nor " + std::to_string(will);
      }
    if (differsFromOld && differsFromNew) ++middleSteps;
    return "";
  }

  std::vector<COLORREF> oldScreen, newScreen;
  std::vector<COLORREF> colours{kBackground, kRed, kWhite, kBlue, kBlack};
  int middleSteps = 0;
};

TEST_P(Effects, StepsStayInTheViewAndEndOnTheNewPicture) {
  Open(depth());
  const SizeCase& s = sizes();
  const Shown before{s.oldWidth, s.oldHeight, Checks(kRed, kWhite)};
  const Shown after{s.newWidth, s.newHeight, Checks(kBlue, kBlack)};
  oldScreen = Render(before);
  newScreen = Render(after);
  CBmpSetEffects(view, effect().mask);
  ASSERT_EQ(CBmpSetBitmapTransition(view, MakePicture(s.oldWidth, s.oldHeight, before.colour), 1), 0);
  Pump();
  ASSERT_EQ(Differences(screen->capture(), before), "");

  std::string fault;
  StartProbe(47, [&] {
    if (fault.empty()) fault = CheckStep(screen->capture());
  });
  const int result = CBmpSetBitmapTransition(view, MakePicture(s.newWidth, s.newHeight, after.colour), 1);
  StopProbe();
  EXPECT_EQ(result, TRANSITION_DONE);
  EXPECT_EQ(fault, "");
  EXPECT_GE(middleSteps, 3) << "the effect should show the change step by step";
  EXPECT_EQ(Differences(screen->capture(), after), "") << "before the repaint";
  Pump();
  EXPECT_EQ(Differences(screen->capture(), after), "") << "after the repaint";
}

std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
  return std::string(kEffects[std::get<0>(info.param)].name) + "_" + kSizes[std::get<1>(info.param)].name + "_" +
         std::to_string(std::get<2>(info.param)) + "bit";
}

INSTANTIATE_TEST_SUITE_P(All, Effects,
                         ::testing::Combine(::testing::Range(0, EFFECT_COUNT),
                                            ::testing::Range(0, int(std::size(kSizes))), ::testing::Values(32, 8)),
                         ParamName);

// The screen as the last step leaves it and as the repaint after the
// transition leaves it are the same, for every effect, with sizes whose
// differences are odd (the composed frame must still put the new picture
// where the view shows it), odd sides (the shapes' middle lines), sides that
// are no whole number of blinds' periods, tiny frames (the doors' middle
// line) and frames that nearly fill the view.
const SizeCase kOddSizes[] = {
    {"OddDifferences", 301, 201, 240, 160},
    {"OddSides", 180, 120, 181, 121},
    {"NearlyFillingTheViewOdd", 320, 240, 301, 419},
    {"Tiny", 9, 4, 4, 7},
};

class LastStep : public Effects {
 protected:
  const SizeCase& sizes() const { return kOddSizes[std::get<1>(GetParam())]; }
};

TEST_P(LastStep, LeavesWhatTheRepaintDraws) {
  Open(depth());
  const SizeCase& s = sizes();
  const Shown before{s.oldWidth, s.oldHeight, Checks(kRed, kWhite)};
  const Shown after{s.newWidth, s.newHeight, Checks(kBlue, kBlack)};
  CBmpSetEffects(view, effect().mask);
  ASSERT_EQ(CBmpSetBitmapTransition(view, MakePicture(s.oldWidth, s.oldHeight, before.colour), 1), 0);
  Pump();
  ASSERT_EQ(Differences(screen->capture(), before), "");
  ASSERT_EQ(CBmpSetBitmapTransition(view, MakePicture(s.newWidth, s.newHeight, after.colour), 1), TRANSITION_DONE);
  const vorlix::ScreenPixels lastStep = screen->capture();
  Pump();
  const vorlix::ScreenPixels repainted = screen->capture();
  EXPECT_EQ(Differences(repainted, after), "") << "after the repaint";
  int differ = 0;
  for (size_t i = 0; i < lastStep.rgb.size(); ++i) differ += lastStep.rgb[i] != repainted.rgb[i];
  EXPECT_EQ(differ, 0) << "pixels the repaint changed; " << Differences(lastStep, after);
}

std::string LastStepName(const ::testing::TestParamInfo<Param>& info) {
  return std::string(kEffects[std::get<0>(info.param)].name) + "_" + kOddSizes[std::get<1>(info.param)].name + "_" +
         std::to_string(std::get<2>(info.param)) + "bit";
}

INSTANTIATE_TEST_SUITE_P(All, LastStep,
                         ::testing::Combine(::testing::Range(0, EFFECT_COUNT),
                                            ::testing::Range(0, int(std::size(kOddSizes))), ::testing::Values(32, 8)),
                         LastStepName);

// All 24 effects in turn, with odd sizes: the composed frame may then put the
// new picture a pixel off its final place during the steps, and the repaint
// must still leave exactly the new picture.
class AllEffectsInTurn : public TransitionFixture, public ::testing::WithParamInterface<int> {};

TEST_P(AllEffectsInTurn, OddSizesEndOnTheNewPicture) {
  Open(GetParam());
  CBmpSetEffects(view, EFFECT_ALL);
  const Shown pictures[] = {
      {301, 201, Checks(kRed, kWhite)},
      {157, 263, Checks(kBlue, kBlack)},
      {559, 419, Checks(kWhite, kBlue)},
      {99, 7, Checks(kBlack, kRed)},
  };
  CBmpSetBitmapTransition(view, MakePicture(pictures[0].width, pictures[0].height, pictures[0].colour), 1);
  Pump();
  bool leftTheView = false;
  StartProbe(53, [&] {
    const vorlix::ScreenPixels pixels = screen->capture();
    for (int x = 0; x < kScreenWidth; ++x)
      leftTheView |= Pixel(pixels, x, kViewRect.top - 1) != kOutside || Pixel(pixels, x, kViewRect.bottom) != kOutside;
    for (int y = 0; y < kScreenHeight; ++y)
      leftTheView |= Pixel(pixels, kViewRect.left - 1, y) != kOutside || Pixel(pixels, kViewRect.right, y) != kOutside;
  });
  for (int i = 1; i <= EFFECT_COUNT; ++i) {
    const Shown& next = pictures[i % std::size(pictures)];
    EXPECT_EQ(CBmpSetBitmapTransition(view, MakePicture(next.width, next.height, next.colour), 1), TRANSITION_DONE);
    Pump();
    EXPECT_EQ(Differences(screen->capture(), next), "") << "effect " << i - 1;
  }
  StopProbe();
  EXPECT_FALSE(leftTheView);
  EXPECT_EQ(object()->nextEffect, EFFECT_COUNT) << "all 24 ran, one each";
}

INSTANTIATE_TEST_SUITE_P(Depths, AllEffectsInTurn, ::testing::Values(32, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "bit"; });

}  // namespace
}  // namespace transitiontest
