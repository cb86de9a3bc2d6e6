// Scrolling a zoomed picture: clamping, requests that move nothing, the
// pixels after a shift, and the caption kept in its place.
#include <cstring>

#include "view_fixture.h"

#include "view/caption.h"

namespace viewtest {
namespace {

// Horizontal stripes 10 rows high, alternating red and blue, and a green
// column band, so that any vertical shift shows in the pixels.
COLORREF Stripes(int x, int y) {
  // The band is tested first and does not depend on y, so it looks the same after a vertical
  // scroll and shows only a horizontal shift.
  if (x >= 100 && x < 120) return kGreen;
  return (y / 10) % 2 ? kBlue : kRed;
}

class ViewScroll : public ViewFixture {
 protected:
  // The fit mode is set before the picture so that its first layout is already the zoomed one. The
  // zoom is still the initial 100, so one picture pixel is one screen pixel and Stripes can
  // predict the screen.
  void ShowZoomed(int width, int height) {
    CBmpSetFitMode(view, FitZoom);
    CBmpSetBitmap(view, MakePicture(width, height, Stripes), 1, 1);
    Pump();
  }
  // The request goes in the low word and the thumb position in the high word, as the scroll
  // messages expect. Pumping afterwards lets the repaint finish before a test reads pixels.
  void Scroll(UINT message, int request, int thumb = 0) {
    SendMessageA(view, message, MAKEWPARAM(request, thumb), 0);
    Pump();
  }
  int ScrollPos(int bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    GetScrollInfo(view, bar, &info);
    return info.nPos;
  }
};

TEST_P(ViewScroll, VerticalRequestsAreClamped) {
  ShowZoomed(700, 1600);
  CBmp* v = object();
  const int maxY = v->maxScrollY;
  ASSERT_GT(maxY, 0);
  EXPECT_EQ(v->maxScrollX, 0);
  // Each step starts where the one before it stopped, so the order matters. From maxY - 1, for
  // example, a line down would pass the end by 9 and must stop at maxY, and the next one must stay
  // there.
  const struct {
    int request, thumb, expected;
  } steps[] = {
      {SB_LINEDOWN, 0, 10},       {SB_LINEUP, 0, 0},          {SB_LINEUP, 0, 0},
      {SB_PAGEDOWN, 0, kHeight},  {SB_THUMBTRACK, 333, 333},  {SB_ENDSCROLL, 0, 333},
      {SB_THUMBPOSITION, 5, 5},   {SB_BOTTOM, 0, maxY},       {SB_LINEDOWN, 0, maxY},
      {SB_TOP, 0, 0},             {SB_THUMBTRACK, maxY - 1, maxY - 1},
      {SB_LINEDOWN, 0, maxY},     {SB_LINEDOWN, 0, maxY},
  };
  for (const auto& s : steps) {
    Scroll(WM_VSCROLL, s.request, s.thumb);
    EXPECT_EQ(v->scrollY, s.expected) << "request " << s.request;
    EXPECT_EQ(ScrollPos(SB_VERT), s.expected) << "request " << s.request;
  }
}

TEST_P(ViewScroll, AnAxisThatFitsIgnoresEveryRequest) {
  ShowZoomed(700, 1600);
  // The picture is narrower than the client, so this is the negative centring offset. Clamping it
  // to 0 would push the picture to the left edge.
  const int before = object()->scrollX;
  for (int request = SB_LINEUP; request <= SB_ENDSCROLL; ++request) Scroll(WM_HSCROLL, request, 50);
  EXPECT_EQ(object()->scrollX, before);
}

TEST_P(ViewScroll, ShiftedPixelsMatchThePicture) {
  ShowZoomed(700, 1600);
  Scroll(WM_VSCROLL, SB_THUMBTRACK, 205);  // half a stripe
  Scroll(WM_VSCROLL, SB_LINEDOWN);
  const int offset = object()->scrollY;
  ASSERT_EQ(offset, 215);
  const int left = -object()->scrollX;  // the picture is centred horizontally
  // At offset 215, client row 4 shows picture row 219 (blue) and row 5 shows row 220 (red), so
  // these probes straddle a stripe edge and catch an error of one row.
  for (int y : {0, 4, 5, 6, 100, 300, kHeight - 1}) {
    EXPECT_EQ(Pixel(left + 10, y), Stripes(10, y + offset)) << y;
    EXPECT_EQ(Pixel(left + 105, y), kGreen) << y;
  }
}

TEST_P(ViewScroll, HorizontalScrollShiftsColumns) {
  ShowZoomed(2000, 500);
  Scroll(WM_HSCROLL, SB_THUMBTRACK, 90);
  EXPECT_EQ(object()->scrollX, 90);
  const int y = 100, pictureY = y + object()->scrollY;  // centred vertically
  EXPECT_EQ(Pixel(10, y), kGreen);  // picture column 100 now at client x 10
  EXPECT_EQ(Pixel(29, y), kGreen);
  EXPECT_EQ(Pixel(30, y), Stripes(120, pictureY));
  EXPECT_EQ(Pixel(9, y), Stripes(99, pictureY));
}

TEST_P(ViewScroll, CaptionStaysInPlace) {
  CaptionStyle style{};
  std::strcpy(style.faceName, "DejaVu Sans");
  style.height = -16;
  style.textColour = RGB(255, 255, 255);
  style.backgroundColour = RGB(0, 0, 0);
  style.position = 0;
  HFONT font = CreateCaptionFont(&style);
  CBmpSetCaption(view, "Caption", font, &style);
  ShowZoomed(700, 1600);
  HDC dc = GetDC(view);
  RECT box;
  CaptionBounds(dc, &box, "Caption", font, &style);
  ReleaseDC(view, dc);
  // The opaque box's last pixel, clear of the glyphs, before and after scrolling.
  const int x = box.right - 2, y = box.bottom - 2;
  EXPECT_EQ(Pixel(x, y), RGB(0, 0, 0));
  for (int i = 0; i < 7; ++i) Scroll(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(object()->scrollY, 70);
  EXPECT_EQ(Pixel(x, y), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(box.right + 2, y), Stripes(box.right + 2 + object()->scrollX, y + 70));
  EXPECT_EQ(object()->state & VIEW_HIDE_CAPTION, 0u);
  // The view holds the font handle and a pointer to the local style, so both are detached before
  // the font is deleted and the style goes out of scope.
  CBmpSetCaption(view, "", nullptr, nullptr);
  DeleteObject(font);
}

// A picture set through the transition call is not scrolled, even when it is larger than the
// client.
TEST_P(ViewScroll, WithoutADirectPictureScrollingDoesNothing) {
  CBmpSetBitmapTransition(view, SolidPicture(1600, 1200, kRed), 1);
  Pump();
  const int before = object()->scrollY;
  Scroll(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(object()->scrollY, before);
}

INSTANTIATE_TEST_SUITE_P(Depths, ViewScroll, ::testing::Values(8, 32), DepthName);

}  // namespace
}  // namespace viewtest
