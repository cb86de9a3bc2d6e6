// The smoothing job on a real worker thread: when it runs, taking its result
// by waiting or through the completion message, and cancelling it.
#include "view_fixture.h"

#include "view/layout.h"
#include "view/scale_job.h"

namespace viewtest {
namespace {

COLORREF Checks(int x, int y) { return ((x + y) % 2) ? kRed : kBlue; }

class ViewScaleJob : public ViewFixture {
 protected:
  // Takes messages until `done`; with no timer set, waiting blocks for real
  // until the worker posts (virtual time does not move it).
  void WaitForWorker(const std::function<bool()>& done) {
    MSG msg;
    while (!done() && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  }
  bool CompletionQueued() {
    MSG msg;
    return PeekMessageA(&msg, view, WM_VIEW_SCALE_DONE, WM_VIEW_SCALE_DONE, PM_NOREMOVE);
  }
};

TEST_P(ViewScaleJob, NoSmoothingNoJob) {
  CBmpSetBitmap(view, MakePicture(1600, 1200, Checks), 1, 1);
  EXPECT_EQ(object()->scaleJob, nullptr);
  EXPECT_EQ(object()->smoothed.pixels, nullptr);
  EXPECT_EQ(object()->displayMap.displayWidth, 800);
}

TEST_P(ViewScaleJob, WhichDisplaysGetASmoothedCopy) {
  const struct {
    const char* name;
    int mode, enlarge, fitMode;
    int32_t width, height;
    int32_t smoothedWidth;  // 0: none
  } cases[] = {
      {"reduction", 2, 0, FitWindow, 1600, 1200, 800},
      {"no scaling", 2, 1, FitWindow, 800, 600, 0},
      {"enlargement with smoothEnlarge", 0, 1, FitWindow, 400, 300, 800},
      {"enlargement without it", 2, 0, FitWindow, 400, 300, 0},
      {"display larger than the client", 2, 1, FitZoom, 1600, 1200, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CBmpSetRenderMode(view, c.mode, c.enlarge);
    CBmpSetFitMode(view, c.fitMode);
    CBmpSetBitmap(view, MakePicture(c.width, c.height, Checks), 1, 1);
    const Bitmap& smoothed = object()->smoothed;
    EXPECT_EQ(object()->scaleJob, nullptr);  // an ordinary layout waits for its job
    EXPECT_EQ(smoothed.pixels != nullptr ? smoothed.width : 0, c.smoothedWidth);
    if (c.smoothedWidth) {
      EXPECT_EQ(smoothed.width, object()->displayMap.displayWidth);
      EXPECT_EQ(smoothed.height, object()->displayMap.displayHeight);
    }
    Pump();
    CBmpSetFitMode(view, FitZoom);
    CBmpSetBitmap(view, nullptr, 0, 1);
  }
}

TEST_P(ViewScaleJob, SmoothedCopyIsShownAndKeptForTheSameSize) {
  CBmpSetRenderMode(view, CBMP_RENDER_SMOOTH_REDUCE, 0);
  // One-pixel checks reduced by half become an even mix everywhere.
  CBmpSetBitmap(view, MakePicture(1600, 1200, Checks), 1, 1);
  Pump();
  const uint8_t* pixels = object()->smoothed.pixels;
  ASSERT_NE(pixels, nullptr);
  if (GetParam() > 8) {
    const COLORREF mixed = Pixel(400, 300);
    EXPECT_NEAR(GetRValue(mixed), 128, 2);
    EXPECT_NEAR(GetBValue(mixed), 128, 2);
  }
  ViewLayout(object(), 1, MAP_BUILD_PALETTE);  // same size: the copy is reused, no new job
  EXPECT_EQ(object()->smoothed.pixels, pixels);
  EXPECT_EQ(object()->scaleJob, nullptr);
}

// A resize to a width other than the screen's lets the job finish in the
// background; its completion message hands the copy over.
TEST_P(ViewScaleJob, BackgroundJobReportsThroughItsMessage) {
  CBmpSetRenderMode(view, CBMP_RENDER_SMOOTH_REDUCE, 0);
  CBmpSetBitmap(view, MakePicture(1600, 1200, Checks), 1, 1);
  Pump();
  MoveWindow(view, 0, 0, 400, 300, TRUE);
  EXPECT_NE(object()->scaleJob, nullptr);
  WaitForWorker([&] { return object()->scaleJob == nullptr; });
  EXPECT_EQ(object()->smoothed.width, 400);
  EXPECT_EQ(object()->smoothed.height, 300);
  EXPECT_EQ(object()->displayMap.displayWidth, 400);
  EXPECT_FALSE(CompletionQueued());
}

TEST_P(ViewScaleJob, ReplacingThePictureCancelsTheJob) {
  CBmpSetRenderMode(view, CBMP_RENDER_SMOOTH_REDUCE, 0);
  CBmpSetBitmap(view, MakePicture(4000, 3000, Checks), 1, 1);
  Pump();
  testing::internal::CaptureStdout();
  MoveWindow(view, 0, 0, 700, 500, TRUE);  // starts a long reduction in the background
  ASSERT_NE(object()->scaleJob, nullptr);
  CBmpSetBitmap(view, SolidPicture(100, 100, kRed), 1, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "crack...\n");
  EXPECT_EQ(object()->scaleJob, nullptr);
  EXPECT_FALSE(CompletionQueued());
  Pump();
  EXPECT_EQ(object()->smoothed.pixels, nullptr);
  EXPECT_EQ(Pixel(350, 250), kRed);
}

TEST_P(ViewScaleJob, DestroyingTheViewCancelsTheJob) {
  CBmpSetRenderMode(view, CBMP_RENDER_SMOOTH_REDUCE, 0);
  CBmpSetBitmap(view, MakePicture(4000, 3000, Checks), 1, 1);
  Pump();
  testing::internal::CaptureStdout();
  MoveWindow(view, 0, 0, 700, 500, TRUE);
  ASSERT_NE(object()->scaleJob, nullptr);
  DestroyWindow(view);
  view = nullptr;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "crack...\n");
  Pump();
}

INSTANTIATE_TEST_SUITE_P(Depths, ViewScaleJob, ::testing::Values(8, 32), DepthName);

}  // namespace
}  // namespace viewtest
