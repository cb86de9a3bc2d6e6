// The view as a window: creation, its operations, the erase-once rule,
// invalidation on a change of picture, and what painting puts on screen.
#include <cstring>
#include <vector>

#include "view_fixture.h"

#include "view/layout.h"

namespace viewtest {
namespace {

class ViewWindow : public ViewFixture {
 protected:
  // SIF_ALL fetches range, page and position together, so a test can tell an emptied bar from one
  // that is merely at position 0.
  SCROLLINFO AllOf(int bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(view, bar, &info);
    return info;
  }
};

TEST_P(ViewWindow, CreationBindsTheObjectWithItsInitialValues) {
  CBmp* v = object();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->hwnd, view);
  EXPECT_EQ(v->fitMode, FitWindow);
  EXPECT_EQ(v->zoomX, 100);
  EXPECT_EQ(v->zoomY, 100);
  EXPECT_EQ(v->lineStep, 10);
  EXPECT_EQ(v->background, kBackground);
  EXPECT_EQ(v->pressX, -1);
  EXPECT_EQ(v->lastX, -1);
  EXPECT_EQ(v->bitmap, nullptr);
  EXPECT_EQ(v->frame, nullptr);
  // A display width of 0 is how the map says that nothing is laid out; a picture without pixels
  // leaves it at 0 as well.
  EXPECT_EQ(v->displayMap.displayWidth, 0);
  const LONG style = GetWindowLongA(view, GWL_STYLE);
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_TRUE(style & WS_TABSTOP);
  EXPECT_EQ(GetParent(view), parent);
}

TEST_P(ViewWindow, TwoViewsRegisterTheClassOnce) {
  HWND second = CBmpCreate(GetModuleHandleA(nullptr), parent, WS_VISIBLE, kBlue, nullptr);
  ASSERT_NE(second, nullptr);
  WNDCLASSA wc{};
  EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "CBmp", &wc));
  EXPECT_TRUE(wc.style & CS_DBLCLKS);
  // With no class brush, default processing does not fill the background, so erasing is left to
  // the view's own handling of WM_ERASEBKGND.
  EXPECT_EQ(wc.hbrBackground, nullptr);
  // Registering a class name a second time fails and would be reported in a message box, so an
  // empty list shows that the second view found the class already there.
  EXPECT_TRUE(screen->messageBoxes().empty());
  DestroyWindow(second);
  EXPECT_FALSE(IsWindow(second));
}

// The class is looked up for the caller's instance but registered for the
// module: a caller with another instance meets a failed registration, which
// is reported and then gone past.
TEST_P(ViewWindow, FailedRegistrationIsReported) {
  HWND other = CBmpCreate(reinterpret_cast<HINSTANCE>(0x1234), parent, WS_VISIBLE, kBlue, nullptr);
  ASSERT_EQ(screen->messageBoxes().size(), 1u);
  EXPECT_EQ(screen->messageBoxes()[0].text, "RegisterClass() failed");
  EXPECT_EQ(screen->messageBoxes()[0].caption, "Error");
  EXPECT_EQ(screen->messageBoxes()[0].type, unsigned(MB_OK));
  if (other) DestroyWindow(other);
}

// Every operation on a window without a view object, or on no window, does nothing.
TEST_P(ViewWindow, OperationsWithoutAnObjectDoNothing) {
  // The parent is a real window that has no view object, and null is no window at all; both must
  // take the same quiet way out.
  for (HWND target : {parent, static_cast<HWND>(nullptr)}) {
    Bitmap* picture = SolidPicture(8, 8, kRed);
    CBmpSetBitmap(target, picture, 0, 1);
    EXPECT_EQ(CBmpSetBitmapTransition(target, picture, 0), 0);
    CBmpSetFitMode(target, FitZoom);
    CBmpSetBackground(target, kRed);
    CBmpSetNotify(target, nullptr, nullptr);
    CBmpSetCaption(target, "x", nullptr, nullptr);
    CBmpSetGamma(target, 2.0);
    CBmpSetCursorHideDelay(target, 100);
    CBmpSetEffects(target, 1);
    CBmpSetRenderMode(target, 1, 1);
    // A refused picture stays the caller's, which is why the test releases it itself on the next
    // line.
    EXPECT_NE(picture->pixels, nullptr);  // not taken, not released
    ViewReleasePicture(picture);
  }
  Pump();
}

// A view whose object could not be allocated is a window without a record:
// it shows nothing, ignores every operation and takes default processing.
TEST_P(ViewWindow, ViewWithoutItsObjectShowsNothing) {
  // Creating the window directly, with null creation data, gives one of the view's class without
  // an object. The class is already registered because the fixture has created its own view.
  HWND bare = CreateWindowExA(0, "CBmp", "view", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, parent, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(CBmpFromWindow(bare), nullptr);
  Bitmap* picture = SolidPicture(100, 100, kRed);
  CBmpSetBitmap(bare, picture, 0, 1);
  CBmpSetCursorHideDelay(bare, 10);
  SendMessageA(bare, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  SendMessageA(bare, WM_VSCROLL, SB_LINEDOWN, 0);
  Pump();
  EXPECT_EQ(Pixel(50, 50), kBackground);  // the view underneath still shows through
  DestroyWindow(bare);
  // The bare window never took the picture over, so it is still the test's to release.
  ViewReleasePicture(picture);
}

TEST_P(ViewWindow, RenderModeTable) {
  // Mode 1 selects the frame path and mode 2 smooth reduction, never both, while the enlarge flag
  // passes through independently of the mode.
  const struct {
    int mode, enlarge;
    int frameMode, smoothReduce, smoothEnlarge;
  } cases[] = {{0, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {2, 0, 0, 1, 0}, {2, 1, 0, 1, 1}, {1, 1, 1, 0, 1}, {0, 1, 0, 0, 1}};
  for (const auto& c : cases) {
    CBmpSetRenderMode(view, 1, 1);  // start from everything set
    CBmpSetRenderMode(view, c.mode, c.enlarge);
    EXPECT_EQ(object()->frameMode, c.frameMode) << c.mode;
    EXPECT_EQ(object()->smoothReduce, c.smoothReduce) << c.mode;
    EXPECT_EQ(object()->smoothEnlarge, c.smoothEnlarge) << c.mode;
  }
}

TEST_P(ViewWindow, NullCaptionIsEmptyAndKeepsFontAndStyle) {
  CaptionStyle style{};
  HFONT font = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  CBmpSetCaption(view, nullptr, font, &style);
  EXPECT_TRUE(object()->captionText.empty());
  EXPECT_EQ(object()->captionFont, font);
  EXPECT_EQ(object()->captionStyle, &style);
  // The view stores the address of the style, not a copy, so it has to be cleared before the local
  // goes out of scope.
  CBmpSetCaption(view, nullptr, nullptr, nullptr);
}

TEST_P(ViewWindow, BackgroundIsErasedOnlyOnce) {
  EXPECT_EQ(object()->eraseOnce, 0);  // the first paint after creation used it
  HDC dc = GetDC(view);
  // A result of 0 tells the system that the background was not erased, which is what the view
  // answers once its single erase is used up.
  EXPECT_EQ(SendMessageA(view, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
  ReleaseDC(view, dc);
  // The erase that did happen filled the whole client area.
  EXPECT_EQ(Pixel(10, 10), kBackground);
  EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), kBackground);
}

TEST_P(ViewWindow, BackgroundChangeRepaintsEverything) {
  CBmpSetBackground(view, kBlue);
  Pump();
  EXPECT_EQ(Pixel(0, 0), kBlue);
  EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), kBlue);
}

TEST_P(ViewWindow, GammaReachesTheMapAndTheFrameBuilder) {
  CBmpSetGamma(view, 0.5);
  EXPECT_FLOAT_EQ(object()->gamma, 0.5f);
  EXPECT_EQ(object()->displayMap.gammaOn, 1);
  // The picture has exactly the client's size, so no scaling mixes into the grey being measured.
  CBmpSetBitmap(view, SolidPicture(800, 600, RGB(128, 128, 128)), 1, 1);
  Pump();
  if (GetParam() > 8) {
    EXPECT_EQ(Pixel(400, 300), RGB(64, 64, 64));  // (128 / 255)^2 x 255 + 0.5
  }
  // Gamma 1.0 changes no colour, so the map turns the correction off instead of applying an
  // identity table.
  CBmpSetGamma(view, 1.0);
  EXPECT_EQ(object()->displayMap.gammaOn, 0);
}

TEST_P(ViewWindow, PictureIsCentredWithBackgroundAround) {
  CBmpSetFitMode(view, FitLarger);
  CBmpSetBitmap(view, SolidPicture(400, 300, kRed), 1, 1);
  Pump();
  // Centring is expressed as a negative scroll offset: (400 - 800) / 2 = -200 and (300 - 600) / 2
  // = -150. The picture therefore covers columns 200 to 599 and rows 150 to 449, and the probes
  // sit on both sides of those edges.
  EXPECT_EQ(object()->scrollX, -200);
  EXPECT_EQ(object()->scrollY, -150);
  const struct {
    int x, y;
    COLORREF colour;
  } probes[] = {{400, 300, kRed},         {200, 150, kRed},         {599, 449, kRed},        {199, 150, kBackground},
                {200, 149, kBackground},  {600, 449, kBackground},  {599, 450, kBackground}, {0, 0, kBackground},
                {799, 599, kBackground}};
  for (const auto& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
}

// A picture at its own size, scrolled, repainted whole and in part, with
// gamma and without: every pixel on screen is the picture's own. (On a
// palette screen the colours are dithered, so only deeper ones.)
TEST_P(ViewWindow, PictureAtItsOwnSizeShowsEachOfItsPixelsWhereverItIsPainted) {
  if (GetParam() <= 8) GTEST_SKIP() << "colours are dithered at 8 bits";
  // Each position gets a colour of its own. Red and green repeat every 256 pixels, and blue tells
  // the repeats apart: x / 256 adds 0 to 120 in steps of 40 and y / 256 adds 0, 8 or 16, so no two
  // sums agree. A pixel drawn from the wrong place cannot match by chance.
  auto colourAt = [](int x, int y) { return RGB(x % 256, y % 256, (x / 256) * 40 + (y / 256) * 8); };
  for (double gamma : {1.0, 2.0}) {
    SCOPED_TRACE(gamma);
    CBmpSetGamma(view, gamma);
    CBmpSetFitMode(view, FitZoom);
    CBmpSetBitmap(view, MakePicture(1000, 700, colourAt), 1, 1);
    Pump();
    // One line step on each axis moves what is already on screen and uncovers new strips, so the
    // comparison covers both shifted and freshly painted pixels.
    SendMessageA(view, WM_HSCROLL, SB_LINERIGHT, 0);
    SendMessageA(view, WM_VSCROLL, SB_LINEDOWN, 0);
    Pump();
    // The rectangle crosses column and row 256, where tiles meet, and its edges lie off the tile
    // grid, so the partial repaint has to cut tiles on all four sides.
    const RECT part{130, 70, 377, 333};
    InvalidateRect(view, &part, FALSE);
    Pump();
    const int sx = object()->scrollX, sy = object()->scrollY;
    const vorlix::ScreenPixels shown = screen->capture();
    const uint8_t* curve = object()->displayMap.gammaTable;
    const bool gammaOn = object()->displayMap.gammaOn;
    // The curve is applied to each channel separately, after the picture colour is looked up. It
    // is read from the view's own map, so this checks where pixels land and that the table is
    // used, not the table's values.
    auto expected = [&](int x, int y) {
      const COLORREF c = colourAt(x, y);
      if (!gammaOn) return c;
      return RGB(curve[GetRValue(c)], curve[GetGValue(c)], curve[GetBValue(c)]);
    };
    // The last 40 columns and rows are left out because the scroll bars lie there. The assertion
    // stops at the first wrong pixel instead of reporting hundreds of thousands.
    for (int y = 0; y < 560; ++y)
      for (int x = 0; x < 760; ++x)
        ASSERT_EQ(AsColour(shown.at(x, y)), expected(x + sx, y + sy)) << x << ", " << y << " scrolled " << sx << ", "
                                                                       << sy;
  }
}

TEST_P(ViewWindow, FitWindowEnlargesAndTilesMeetExactly) {
  // Four colour quadrants, enlarged to the whole 800 x 600 client area.
  CBmpSetBitmap(view, MakePicture(400, 300, [](int x, int y) { return x < 200 ? (y < 150 ? kRed : kGreen) : kBlue; }),
                1, 1);
  Pump();
  // 800 / 400 gives 200 percent, so source column 200 starts at screen column 400 and source row
  // 150 at screen row 300. The probes at 399 and 400 check that the colour changes exactly there.
  EXPECT_EQ(object()->zoomX, 200);
  EXPECT_EQ(Pixel(0, 0), kRed);
  EXPECT_EQ(Pixel(399, 299), kRed);
  EXPECT_EQ(Pixel(399, 300), kGreen);
  EXPECT_EQ(Pixel(400, 0), kBlue);
  EXPECT_EQ(Pixel(799, 599), kBlue);
  EXPECT_EQ(Pixel(255, 255), kRed);  // tile corners
  EXPECT_EQ(Pixel(256, 256), kRed);
  // Screen pixel 512 comes from source pixel 256, which lies in the blue half.
  EXPECT_EQ(Pixel(512, 512), kBlue);
}

TEST_P(ViewWindow, SameSizeReplacementInvalidatesOnlyTheImage) {
  CBmpSetFitMode(view, FitLarger);
  CBmpSetBitmap(view, SolidPicture(400, 300, kRed), 1, 1);
  Pump();
  CBmpSetBitmap(view, SolidPicture(400, 300, kBlue), 1, 0);
  // The update region has to be read before pumping, since painting validates it and leaves
  // nothing to measure.
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(view, &update, FALSE));
  EXPECT_EQ(update.left, 200);
  EXPECT_EQ(update.top, 150);
  EXPECT_EQ(update.right, 600);
  EXPECT_EQ(update.bottom, 450);
  Pump();
  EXPECT_EQ(Pixel(400, 300), kBlue);

  // A picture of another size leaves parts of the old one uncovered, so the whole client area must
  // be invalidated. This one covers only columns 300 to 499 and rows 250 to 349.
  CBmpSetBitmap(view, SolidPicture(200, 100, kGreen), 1, 0);
  ASSERT_TRUE(GetUpdateRect(view, &update, FALSE));
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.right, kWidth);
  EXPECT_EQ(update.bottom, kHeight);
  Pump();
  EXPECT_EQ(Pixel(400, 300), kGreen);
  EXPECT_EQ(Pixel(250, 300), kBackground);  // the old picture's area is background again
}

TEST_P(ViewWindow, SamePictureHandedOverAgainIsKept) {
  Bitmap* picture = SolidPicture(400, 300, kRed);
  CBmpSetBitmap(view, picture, 1, 1);
  // Replacing a picture normally releases the old one. Here old and new are the same object, and
  // releasing it would leave the view showing freed pixels.
  CBmpSetBitmap(view, picture, 1, 0);
  Pump();
  EXPECT_EQ(object()->bitmap, picture);
  EXPECT_NE(picture->pixels, nullptr);
  EXPECT_EQ(Pixel(400, 300), kRed);
}

TEST_P(ViewWindow, ClearingShowsOnlyTheBackground) {
  CBmpSetFitMode(view, FitZoom);
  CBmpSetBitmap(view, SolidPicture(1600, 1200, kRed), 1, 1);
  Pump();
  SCROLLINFO info = AllOf(SB_VERT);
  // The vertical range is the picture's height at zoom 100; clearing has to reset range and page
  // so that no bar is left for a picture that is gone.
  EXPECT_EQ(info.nMax, 1200);
  CBmpSetBitmap(view, nullptr, 0, 1);
  Pump();
  info = AllOf(SB_VERT);
  EXPECT_EQ(info.nMax, 0);
  EXPECT_EQ(info.nPage, 0u);
  EXPECT_EQ(object()->bitmap, nullptr);
  EXPECT_EQ(Pixel(400, 300), kBackground);
  EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), kBackground);
}

TEST_P(ViewWindow, ZoomModesShowScrollBarsAndFitModeChangesRelayout) {
  CBmpSetFitMode(view, FitZoom);
  CBmpSetBitmap(view, SolidPicture(1600, 1200, kRed), 1, 1);
  Pump();
  RECT client{};
  GetClientRect(view, &client);
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(client.right, kWidth - bar);
  // Each bar takes its thickness from the client, so the horizontal limit is the picture width
  // less the narrowed client width, not less the full 800.
  EXPECT_EQ(object()->maxScrollX, 1600 - (kWidth - bar));
  CBmpSetFitMode(view, FitWindow);
  Pump();
  GetClientRect(view, &client);
  EXPECT_EQ(client.right, kWidth);  // bars gone
  EXPECT_EQ(object()->displayMap.displayWidth, 800);
  EXPECT_EQ(object()->zoomX, 50);
  // Fitting 1600 x 1200 into 800 x 600 left the zoom at 50, and switching modes does not reset it,
  // so the display stays 800 x 600 instead of returning to full size.
  CBmpSetFitMode(view, FitZoom);  // keeps the zoom of the fit
  Pump();
  EXPECT_EQ(object()->displayMap.displayWidth, 800);
  EXPECT_EQ(object()->displayMap.displayHeight, 600);
}

TEST_P(ViewWindow, ResizeLaysOutTheDirectPictureAgain) {
  CBmpSetBitmap(view, SolidPicture(400, 300, kRed), 1, 1);
  Pump();
  MoveWindow(view, 0, 0, 400, 600, TRUE);
  Pump();
  // The narrower window now limits the fit: 400 / 400 keeps the picture at its own size, where the
  // old client enlarged it to 800 x 600. The 300 rows left over are split evenly, hence the offset
  // of -150.
  EXPECT_EQ(object()->displayMap.displayWidth, 400);
  EXPECT_EQ(object()->displayMap.displayHeight, 300);
  EXPECT_EQ(object()->scrollY, -150);
  EXPECT_EQ(object()->options, 0u);  // the resizing bit lasts one layout only
}

TEST_P(ViewWindow, PictureWithoutPixelsShowsNothing) {
  // Zeroed memory leaves the pixel pointer null while size and type are filled in like those of a
  // real picture, so the layout must look at the pixels and not only at the dimensions.
  Bitmap* empty = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));
  empty->width = 100;
  empty->height = 100;
  empty->type = BITMAP_BGR;
  CBmpSetBitmap(view, empty, 1, 1);
  Pump();
  EXPECT_EQ(object()->displayMap.displayWidth, 0);
  EXPECT_EQ(Pixel(400, 300), kBackground);
}

// The parameter is the screen depth in bits. At 8 the screen has a palette and mixed colours are
// dithered, so tests that compare such colours exactly check GetParam() first.
INSTANTIATE_TEST_SUITE_P(Depths, ViewWindow, ::testing::Values(8, 32), DepthName);

}  // namespace
}  // namespace viewtest
