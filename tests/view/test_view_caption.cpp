// The caption drawn on screen: the opaque box where it is placed, the bounds
// covering it, transparency, and painting that leaves it out.
#include <cstring>

#include "view_fixture.h"

#include "view/caption.h"

namespace viewtest {
namespace {

constexpr COLORREF kBox = RGB(255, 255, 0);
constexpr COLORREF kText = RGB(0, 0, 0);

class ViewCaption : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    std::strcpy(style.faceName, "DejaVu Sans");
    style.height = -20;
    style.textColour = kText;
    style.backgroundColour = kBox;
    style.position = 4;
    font = CreateCaptionFont(&style);
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override {
    CBmpSetCaption(view, "", nullptr, nullptr);
    DeleteObject(font);
    ViewFixture::TearDown();
  }
  RECT Bounds(const char* text) {
    HDC dc = GetDC(view);
    RECT r;
    CaptionBounds(dc, &r, text, font, &style);
    ReleaseDC(view, dc);
    return r;
  }

  CaptionStyle style{};
  HFONT font = nullptr;
};

TEST_P(ViewCaption, OpaqueBoxLiesInsideTheBounds) {
  CBmpSetCaption(view, "Hello", font, &style);
  CBmpSetBitmap(view, SolidPicture(800, 600, kRed), 1, 1);
  Pump();
  const RECT b = Bounds("Hello");
  // Centred on the 800 x 600 screen.
  EXPECT_NEAR((b.left + b.right) / 2, 400, 1);
  EXPECT_NEAR((b.top + b.bottom) / 2, 300, 1);
  // The drawn box: from the bounds' left + 1 and top + 1 to right - 1 and bottom - 1.
  EXPECT_EQ(Pixel(b.left + 1, b.top + 1), kBox);
  EXPECT_EQ(Pixel(b.right - 2, b.bottom - 2), kBox);
  EXPECT_EQ(Pixel(b.left, b.top), kRed);
  EXPECT_EQ(Pixel(b.right - 1, b.bottom - 1), kRed);
  int text = 0;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x) text += Pixel(x, y) == kText;
  EXPECT_GT(text, 20);
}

TEST_P(ViewCaption, TransparentCaptionDrawsNoBox) {
  style.transparent = 1;
  CBmpSetCaption(view, "Hello", font, &style);
  CBmpSetBitmap(view, SolidPicture(800, 600, kRed), 1, 1);
  Pump();
  const RECT b = Bounds("Hello");
  EXPECT_EQ(Pixel(b.left + 1, b.top + 1), kRed);
  EXPECT_EQ(Pixel(b.right - 2, b.bottom - 2), kRed);
}

TEST_P(ViewCaption, LineBreaksMakeATallerCaption) {
  const RECT one = Bounds("Hello");
  const RECT two = Bounds("Hello\nworld");
  EXPECT_GT(two.bottom - two.top, (one.bottom - one.top) * 3 / 2);
}

// "Salt & Pepper" is a caption, not a menu label: the ampersand is measured
// and drawn, so the bounds (the text's extent grown by a pixel each side)
// are as wide as the literal text, wider than the text without it.
TEST_P(ViewCaption, AnAmpersandIsShownAsItIs) {
  HDC dc = GetDC(view);
  HGDIOBJ previous = SelectObject(dc, font);
  RECT literal{0, 0, 0, 0};
  DrawTextA(dc, "Salt & Pepper", -1, &literal, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(view, dc);
  const RECT b = Bounds("Salt & Pepper");
  EXPECT_EQ(b.right - b.left, literal.right - literal.left + 2);
  EXPECT_GT(b.right - b.left, Bounds("Salt  Pepper").right - Bounds("Salt  Pepper").left);
}

TEST_P(ViewCaption, NoCaptionWithoutAPictureOrWhileHidden) {
  CBmpSetCaption(view, "Hello", font, &style);
  Pump();
  const RECT b = Bounds("Hello");
  EXPECT_EQ(Pixel(b.left + 1, b.top + 1), kBackground);  // nothing shown: no caption
  CBmpSetBitmap(view, SolidPicture(800, 600, kRed), 1, 1);
  object()->state |= VIEW_HIDE_CAPTION;
  Pump();
  EXPECT_EQ(Pixel(b.left + 1, b.top + 1), kRed);
  object()->state &= ~VIEW_HIDE_CAPTION;
  InvalidateRect(view, nullptr, FALSE);
  Pump();
  EXPECT_EQ(Pixel(b.left + 1, b.top + 1), kBox);
}

INSTANTIATE_TEST_SUITE_P(Depths, ViewCaption, ::testing::Values(8, 32), DepthName);

}  // namespace
}  // namespace viewtest
