// The frame path: frames centred in the view, frame mode, and how frames and
// direct pictures live side by side.
#include "view_fixture.h"

#include "display/device_bitmap.h"

namespace viewtest {
namespace {

class ViewFrame : public ViewFixture {};

TEST_P(ViewFrame, FrameIsCentredAndPainted) {
  CBmpSetFitMode(view, FitLarger);
  EXPECT_EQ(CBmpSetBitmapTransition(view, SolidPicture(400, 300, kRed), 1), 0);
  Pump();
  ASSERT_NE(object()->frame, nullptr);
  EXPECT_EQ(object()->frame->width, 400);
  EXPECT_EQ(object()->scrollX, -200);
  EXPECT_EQ(object()->scrollY, -150);
  EXPECT_EQ(object()->displayMap.displayWidth, 400);
  EXPECT_EQ(Pixel(400, 300), kRed);
  EXPECT_EQ(Pixel(200, 150), kRed);
  EXPECT_EQ(Pixel(199, 150), kBackground);
  EXPECT_EQ(Pixel(600, 300), kBackground);
}

// A picture larger than the client area is fitted to it, as a direct picture
// is, however much room the screen has; a change of size then leaves the
// frame where it was.
TEST_P(ViewFrame, AFrameIsFittedToTheClientArea) {
  CBmpSetFitMode(view, FitLarger);
  MoveWindow(view, 0, 0, 600, 400, TRUE);
  CBmpSetBitmapTransition(view,
                          MakePicture(800, 400, [](int x, int) { return x < 100 ? kBlue : x < 700 ? kRed : kGreen; }),
                          1);
  Pump();
  ASSERT_NE(object()->frame, nullptr);
  EXPECT_EQ(object()->frame->width, 600);
  EXPECT_EQ(object()->frame->height, 300);
  EXPECT_EQ(object()->scrollX, 0);
  EXPECT_EQ(object()->scrollY, -50);
  EXPECT_EQ(Pixel(0, 60), kBlue);
  EXPECT_EQ(Pixel(300, 60), kRed);
  EXPECT_EQ(Pixel(599, 60), kGreen);
  EXPECT_EQ(Pixel(300, 40), kBackground);
  MoveWindow(view, 0, 0, 800, 600, TRUE);
  Pump();
  EXPECT_EQ(object()->scrollY, -50);
  EXPECT_EQ(Pixel(0, 60), kBlue);
}

TEST_P(ViewFrame, FrameModeBuildsFramesFromCBmpSetBitmap) {
  CBmpSetRenderMode(view, 1, 0);
  CBmpSetFitMode(view, FitLarger);
  CBmpSetBitmap(view, SolidPicture(400, 300, kRed), 1, 1);
  Pump();
  EXPECT_EQ(object()->bitmap, nullptr);
  ASSERT_NE(object()->frame, nullptr);
  EXPECT_EQ(Pixel(400, 300), kRed);
  CBmpSetBitmap(view, nullptr, 0, 1);  // clears the frame too
  Pump();
  EXPECT_EQ(object()->frame, nullptr);
  EXPECT_EQ(Pixel(400, 300), kBackground);
}

// Outside frame mode clearing the view keeps a frame, and where it is: even
// a reset of the scroll position leaves it centred, and the next transition
// starts from it as shown.
TEST_P(ViewFrame, ClearingTheDirectPictureKeepsTheFrameInItsPlace) {
  CBmpSetFitMode(view, FitLarger);
  CBmpSetBitmapTransition(view, SolidPicture(400, 300, kRed), 1);
  Pump();
  for (int resetScroll : {0, 1}) {
    CBmpSetBitmap(view, nullptr, 0, resetScroll);
    Pump();
    ASSERT_NE(object()->frame, nullptr);
    EXPECT_EQ(object()->scrollX, -200) << resetScroll;
    EXPECT_EQ(object()->scrollY, -150) << resetScroll;
    EXPECT_EQ(object()->displayMap.displayWidth, 400) << resetScroll;
    EXPECT_EQ(object()->displayMap.displayHeight, 300) << resetScroll;
    EXPECT_EQ(Pixel(400, 300), kRed) << resetScroll;
    EXPECT_EQ(Pixel(10, 10), kBackground) << resetScroll;
  }
}

TEST_P(ViewFrame, FrameWinsOverADirectPicture) {
  CBmpSetFitMode(view, FitLarger);
  CBmpSetBitmap(view, SolidPicture(800, 600, kBlue), 1, 1);
  CBmpSetBitmapTransition(view, SolidPicture(400, 300, kRed), 1);
  Pump();
  EXPECT_EQ(Pixel(400, 300), kRed);
  EXPECT_EQ(Pixel(10, 10), kBackground);
}

INSTANTIATE_TEST_SUITE_P(Depths, ViewFrame, ::testing::Values(8, 32), DepthName);

}  // namespace
}  // namespace viewtest
