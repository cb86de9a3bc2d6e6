// The layout's arithmetic: display size, offsets, zoom and scroll bars for
// each fit mode, checked against worked examples.
#include <gtest/gtest.h>

#include "view/layout.h"

namespace {

// Each bar takes this much from the other axis, which is where 800 - 16 = 784 and 600 - 16 = 584
// in the expected values come from.
constexpr int32_t kBar = 16;  // scroll-bar thickness used by these tables

// One row of inputs and what the layout must make of them. The rows are filled by position, so a
// field moved or added here has to be moved or added in every row of kCases as well.
struct LayoutCase {
  const char* name;
  int32_t fitMode, pictureWidth, pictureHeight, areaWidth, areaHeight, zoomX, zoomY, scrollX, scrollY;
  // expected
  bool fitted;
  // A negative offset is a centring margin: -100 puts the picture 100 pixels below the top of the
  // area. outZoomX and outZoomY are the zoom in force after the layout, whether or not the layout
  // set it.
  int32_t width, height, outScrollX, outScrollY, maxScrollX, maxScrollY, outZoomX, outZoomY;
  // Given as max, page and pos; {0, 0, 0} stands for an axis without a bar.
  ViewScrollBar horizontal, vertical;
};

// Fitting 1000 x 500 into 800 x 600 is limited by the width: 500 * 800 / 1000 = 400 high, a margin
// of (400 - 600) / 2 = -100 and a zoom of 80. In FitWidth a 1000 x 2000 picture would be 1600 high
// at full width, so the bar's 16 pixels come off first: 784 wide, 1568 high, 1568 - 600 = 968 to
// scroll. In the row where one bar calls for the other, 790 fits into 800 but not into the 784
// left beside the vertical bar, which leaves 6 to scroll.
const LayoutCase kCases[] = {
    {"FitWindow reduces 1000x500 into 800x600", FitWindow, 1000, 500, 800, 600, 100, 100, 0, 0,
     true, 800, 400, 0, -100, 0, 0, 80, 80, {0, 0, 0}, {0, 0, 0}},
    {"FitWindow enlarges 400x300 into 800x600", FitWindow, 400, 300, 800, 600, 100, 100, 0, 0,
     true, 800, 600, 0, 0, 0, 0, 200, 200, {0, 0, 0}, {0, 0, 0}},
    {"FitWindow limited by the width", FitWindow, 300, 600, 800, 600, 100, 100, 0, 0,
     true, 300, 600, -250, 0, 0, 0, 100, 100, {0, 0, 0}, {0, 0, 0}},
    {"FitLarger keeps a smaller picture at 100 %", FitLarger, 640, 480, 800, 600, 80, 80, 0, 0,
     false, 640, 480, -80, -60, 0, 0, 100, 100, {0, 0, 0}, {0, 0, 0}},
    {"FitLarger with a picture the size of the area", FitLarger, 800, 600, 800, 600, 100, 100, 0, 0,
     false, 800, 600, 0, 0, 0, 0, 100, 100, {0, 0, 0}, {0, 0, 0}},
    {"FitLarger fits a larger picture", FitLarger, 1000, 500, 800, 600, 100, 100, 0, 0,
     true, 800, 400, 0, -100, 0, 0, 80, 80, {0, 0, 0}, {0, 0, 0}},
    {"odd margin truncates toward zero", FitLarger, 640, 480, 801, 600, 100, 100, 0, 0,
     false, 640, 480, -80, -60, 0, 0, 100, 100, {0, 0, 0}, {0, 0, 0}},
    {"FitZoom after a fit at 80 %", FitZoom, 1000, 500, 800, 600, 80, 80, 0, -100,
     false, 800, 400, 0, -100, 0, 0, 80, 80, {0, 0, 0}, {0, 0, 0}},
    {"FitZoom at 100 % takes the picture's size; both bars", FitZoom, 1600, 1200, 800, 600, 100, 100, 30, 40,
     false, 1600, 1200, 30, 40, 816, 616, 100, 100, {1600, 784, 30}, {1200, 584, 40}},
    {"FitZoom clamps offsets into the new range", FitZoom, 1600, 1200, 800, 600, 100, 100, 5000, -7,
     false, 1600, 1200, 816, 0, 816, 616, 100, 100, {1600, 784, 816}, {1200, 584, 0}},
    {"FitZoom zoomX 100 ignores zoomY", FitZoom, 300, 200, 800, 600, 100, 250, 0, 0,
     false, 300, 200, -250, -200, 0, 0, 100, 250, {0, 0, 0}, {0, 0, 0}},
    {"FitZoom at 150 % x 50 %", FitZoom, 400, 400, 800, 600, 150, 50, 0, 0,
     false, 600, 200, -100, -200, 0, 0, 150, 50, {0, 0, 0}, {0, 0, 0}},
    {"FitWidth makes room for the vertical bar", FitWidth, 1000, 2000, 800, 600, 100, 100, 0, 0,
     false, 784, 1568, 0, 0, 0, 968, 100, 100, {0, 0, 0}, {1568, 600, 0}},
    {"FitWidth of a wide picture needs no bar", FitWidth, 1600, 400, 800, 600, 100, 100, 0, 0,
     false, 800, 200, 0, -200, 0, 0, 100, 100, {0, 0, 0}, {0, 0, 0}},
    {"FitHeight makes room for the horizontal bar", FitHeight, 2000, 1000, 800, 600, 100, 100, 0, 0,
     false, 1168, 584, 0, 0, 368, 0, 100, 100, {1168, 800, 0}, {0, 0, 0}},
    {"a vertical bar can call for a horizontal one", FitZoom, 790, 1000, 800, 600, 100, 100, 0, 0,
     false, 790, 1000, 0, 0, 6, 416, 100, 100, {790, 784, 0}, {1000, 584, 0}},
    // Where the remainder or an odd margin decides: every division truncates
    // toward zero, the fitted side, the zoom and the centring margin alike.
    {"FitWindow truncates the fitted height 269.6", FitWindow, 1000, 337, 800, 600, 100, 100, 0, 0,
     true, 800, 269, 0, -165, 0, 0, 80, 79, {0, 0, 0}, {0, 0, 0}},
    {"FitWindow truncates the fitted width 204.6", FitWindow, 341, 1000, 800, 600, 100, 100, 0, 0,
     true, 204, 600, -298, 0, 0, 0, 59, 60, {0, 0, 0}, {0, 0, 0}},
    {"FitLarger truncates the fitted width and an odd margin", FitLarger, 1001, 2001, 801, 601, 100, 100, 0, 0,
     true, 300, 601, -250, 0, 0, 0, 29, 30, {0, 0, 0}, {0, 0, 0}},
    {"unfitted odd vertical margin truncates toward zero", FitLarger, 640, 479, 800, 600, 100, 100, 0, 0,
     false, 640, 479, -80, -60, 0, 0, 100, 100, {0, 0, 0}, {0, 0, 0}},
    {"FitZoom truncates 150 % and 50 % of an odd side", FitZoom, 333, 333, 800, 600, 150, 50, 0, 0,
     false, 499, 166, -150, -217, 0, 0, 150, 50, {0, 0, 0}, {0, 0, 0}},
    {"FitWidth truncates the proportional height", FitWidth, 1000, 2001, 800, 600, 100, 100, 0, 0,
     false, 784, 1568, 0, 0, 0, 968, 100, 100, {0, 0, 0}, {1568, 600, 0}},
    {"FitHeight truncates the proportional width", FitHeight, 2001, 1000, 800, 600, 100, 100, 0, 0,
     false, 1168, 584, 0, 0, 368, 0, 100, 100, {1168, 800, 0}, {0, 0, 0}},
    {"an unknown mode behaves as FitZoom", 9, 300, 200, 800, 600, 100, 100, 0, 0,
     false, 300, 200, -250, -200, 0, 0, 100, 100, {0, 0, 0}, {0, 0, 0}},
};

// The checks are EXPECTs, so one wrong value does not hide the others, and the trace names the row
// that failed.
TEST(LayoutCompute, WorkedExamples) {
  for (const LayoutCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Filled by position, in the order of LayoutInput: mode, picture, area, zoom, offsets, bar
    // sizes.
    const LayoutInput in{c.fitMode, c.pictureWidth, c.pictureHeight, c.areaWidth, c.areaHeight, c.zoomX,
                         c.zoomY,   c.scrollX,      c.scrollY,       kBar,        kBar};
    const LayoutResult r = LayoutCompute(in);
    EXPECT_EQ(r.fitted, c.fitted);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    EXPECT_EQ(r.scrollX, c.outScrollX);
    EXPECT_EQ(r.scrollY, c.outScrollY);
    EXPECT_EQ(r.maxScrollX, c.maxScrollX);
    EXPECT_EQ(r.maxScrollY, c.maxScrollY);
    // The result's zoom counts only when zoomChanged is set; otherwise the zoom passed in stays in
    // force, so that is what gets compared with the table.
    const int32_t zoomX = r.zoomChanged ? r.zoomX : c.zoomX, zoomY = r.zoomChanged ? r.zoomY : c.zoomY;
    EXPECT_EQ(zoomX, c.outZoomX);
    EXPECT_EQ(zoomY, c.outZoomY);
    // max is the displayed size, not the last offset: with max 1600 and page 784 the furthest
    // position is 1600 - 784 = 816, the row's maxScrollX.
    EXPECT_EQ(r.horizontal.max, c.horizontal.max);
    EXPECT_EQ(r.horizontal.page, c.horizontal.page);
    EXPECT_EQ(r.horizontal.pos, c.horizontal.pos);
    EXPECT_EQ(r.vertical.max, c.vertical.max);
    EXPECT_EQ(r.vertical.page, c.vertical.page);
    EXPECT_EQ(r.vertical.pos, c.vertical.pos);
  }
}

// The height is 2000 * 1000 / 3000 = 666.67, cut to 666. The real zoom is taken from the sides
// after that cut, so the axes differ slightly: 100000 / 3000 = 33.33 across and 66600 / 2000 =
// 33.3 down, while the integer zoom is 33.
TEST(LayoutCompute, RealZoomIsExactQuotient) {
  const LayoutResult r = LayoutCompute(LayoutInput{FitWindow, 3000, 2000, 1000, 1000, 100, 100, 0, 0, kBar, kBar});
  EXPECT_EQ(r.width, 1000);
  EXPECT_EQ(r.height, 666);
  EXPECT_EQ(r.zoomX, 33);
  EXPECT_DOUBLE_EQ(r.zoomXf, 100000.0 / 3000.0);
  EXPECT_DOUBLE_EQ(r.zoomYf, 66600.0 / 2000.0);
}

// Products of sides and zooms pass 32 bits long before the sides do.
TEST(LayoutCompute, HugeProductsDoNotOverflow) {
  // The first row multiplies 1904 by 1000000000 before dividing, far past 32 bits, and its height
  // ends at VIEW_MAX_SIDE. The second would come out at 1920 / 2000000000 = 0 high and is raised
  // to 1, so a picture that has a size keeps at least one pixel per side. In the third the product
  // 100000 * 2000000 overflows 32 bits although its hundredth would still fit.
  struct Case {
    const char* name;
    int32_t fitMode, w, h, zoomX, zoomY;
    int32_t width, height;
  } cases[] = {
      {"FitWidth of a very tall picture", FitWidth, 1, 1000000000, 100, 100, 1920 - kBar, VIEW_MAX_SIDE},
      {"FitWindow of a very wide picture", FitWindow, 2000000000, 1, 100, 100, 1920, 1},
      {"FitZoom at a huge zoom", FitZoom, 100000, 100000, 2000000, 2000000, VIEW_MAX_SIDE, VIEW_MAX_SIDE},
      {"FitHeight of a very wide picture", FitHeight, 1000000000, 3, 100, 100, VIEW_MAX_SIDE, 1080 - kBar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LayoutResult r = LayoutCompute(LayoutInput{c.fitMode, c.w, c.h, 1920, 1080, c.zoomX, c.zoomY, 0, 0, kBar, kBar});
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
  }
}

// One side of 0 is enough. Proportions would divide by it, so the result stays 0 x 0 and the zoom
// is left as it was.
TEST(LayoutCompute, PictureWithoutSizeGivesNothing) {
  const LayoutResult r = LayoutCompute(LayoutInput{FitWindow, 0, 100, 800, 600, 100, 100, 0, 0, kBar, kBar});
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
  EXPECT_FALSE(r.zoomChanged);
}

// The offset is (frame - client) / 2: negative for a margin, positive for the part cut off at the
// left or top. Both odd cases lose their half toward zero, (640 - 801) / 2 = -80 and (801 - 640) /
// 2 = 80; a right shift would give -81 for the first.
TEST(FrameCentreOffset, CentresOrCutsEqually) {
  EXPECT_EQ(FrameCentreOffset(640, 800), -80);   // a margin
  EXPECT_EQ(FrameCentreOffset(1024, 800), 112);  // wider than the client: the middle is shown
  EXPECT_EQ(FrameCentreOffset(640, 801), -80);   // truncated toward zero
  EXPECT_EQ(FrameCentreOffset(801, 640), 80);
}

}  // namespace
