// The view's motion timer on the virtual clock: steps come at most once
// every VIEW_MOTION_STEP_MS while the picture moves, and none once it has
// come to rest, while it is held, after another picture has replaced it, or
// on a palette screen, where the picture is never moved at all.
#include "view_fixture.h"

#include "view/motion.h"
#include "view/motion_rule.h"

namespace viewtest {
namespace {

class ViewMotionTimer : public ViewFixture {
 protected:
  // Runs the message loop for `ms` of virtual time; returns the motion steps dispatched.
  int StepsWithin(uint32_t ms) {
    const DWORD start = GetTickCount();
    SetTimer(parent, 78, 10, nullptr);  // waiting always ends
    int steps = 0;
    MSG msg;
    while (GetTickCount() - start < ms && GetMessageA(&msg, nullptr, 0, 0) > 0) {
      steps += msg.hwnd == view && msg.message == WM_TIMER && msg.wParam == VIEW_MOTION_TIMER;
      DispatchMessageA(&msg);
    }
    KillTimer(parent, 78);
    return steps;
  }
  // A picture with detail to move, larger than the view so that it is fitted.
  void ShowMoving(uint32_t ms) {
    CBmpSetRenderMode(view, 1, 0);
    CBmpSetMotion(view, MOTION_PAN_RIGHT, ms);
    CBmpSetBitmap(view, MakePicture(1000, 750, [](int x, int y) { return (x / 50 + y / 50) % 2 ? kRed : kBlue; }),
                  1, 1);
  }
  bool Moving() const { return object()->motion.timerOn != 0; }
};

TEST_P(ViewMotionTimer, StepsAtMostAtTheStepRateAndNoneOnceAtRest) {
  ShowMoving(300);
  const int steps = StepsWithin(300 + 5 * VIEW_MOTION_STEP_MS);
  if (GetParam() == 8) {
    EXPECT_EQ(steps, 0) << "a palette screen shows the picture still";
    return;
  }
  EXPECT_LE(steps, int(300 / VIEW_MOTION_STEP_MS) + 1);
  EXPECT_GE(steps, int(300 / VIEW_MOTION_STEP_MS) - 1);
  EXPECT_FALSE(Moving());
  EXPECT_EQ(StepsWithin(1000), 0) << "at rest";
}

// Only where pictures move at all.
class ViewMotionHeld : public ViewMotionTimer {};

TEST_P(ViewMotionHeld, HeldOrReplacedItTakesNoSteps) {
  CBmpHoldMotion(view, 1);
  ShowMoving(300);
  EXPECT_EQ(StepsWithin(500), 0) << "held from before it started";
  CBmpHoldMotion(view, 0);
  EXPECT_GE(StepsWithin(150), 150 / int(VIEW_MOTION_STEP_MS) - 1) << "let go, it moves on from its start";
  EXPECT_TRUE(Moving());
  CBmpHoldMotion(view, 1);
  EXPECT_EQ(StepsWithin(500), 0) << "held half way";
  CBmpHoldMotion(view, 0);
  EXPECT_TRUE(Moving());
  CBmpSetBitmap(view, SolidPicture(100, 100, kGreen), 1, 1);
  EXPECT_FALSE(Moving());
  EXPECT_EQ(StepsWithin(500), 0) << "a still picture replaced the moving one";
  EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), kGreen);
}

INSTANTIATE_TEST_SUITE_P(Depths, ViewMotionTimer, ::testing::Values(8, 32), DepthName);
INSTANTIATE_TEST_SUITE_P(Depths, ViewMotionHeld, ::testing::Values(32), DepthName);

}  // namespace
}  // namespace viewtest
