// A view inside a larger parent on a virtual screen, for watching
// transitions: the parent paints a colour of its own around the view, so
// drawing that leaves the view shows, and its timer runs a probe while the
// transition pumps messages, so the screen can be read between steps.
// Pictures use cube colours only, so the 8-bit screen shows them exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/virtual/virtual_screen.h"
#include "tests/support/picture_fixture.h"
#include "view/cbmp.h"

namespace transitiontest {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// The view's rectangle in the parent, which fills the screen.
constexpr RECT kViewRect{40, 30, 600, 450};
constexpr int kClientWidth = kViewRect.right - kViewRect.left;
constexpr int kClientHeight = kViewRect.bottom - kViewRect.top;

constexpr COLORREF kOutside = RGB(255, 255, 0);
constexpr COLORREF kBackground = RGB(0, 102, 51);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

inline COLORREF AsColour(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

using Pattern = std::function<COLORREF(int, int)>;

// A BITMAP_BGR heap picture as the view takes them.
// Checks of 8 x 8 pixels in two colours: a misplaced copy shows.
Pattern Checks(COLORREF a, COLORREF b);

// What the screen should show: the view's client area as background with a
// picture of `width` x `height` drawn by `colour` centred in it (cut equally
// on both sides when larger), the parent's colour around the view.
struct Shown {
  int width, height;
  Pattern colour;
  COLORREF at(int screenX, int screenY) const;  // screen coordinates
};

// Keyboard messages the parent received since the fixture opened.
std::vector<UINT>& ParentKeys();

class TransitionFixture : public ::testing::Test {
 protected:
  void SetUp() override {}
  void TearDown() override { Close(); }

  void Open(int depth);
  void Close();
  void Pump();
  COLORREF Pixel(const vorlix::ScreenPixels& pixels, int x, int y) const { return AsColour(pixels.at(x, y)); }
  // The screen positions where `pixels` differs from `expected`, at most `limit` of them listed.
  std::string Differences(const vorlix::ScreenPixels& pixels, const Shown& expected, int limit = 5) const;
  // Runs `probe` every `intervalMs` of virtual time while messages are dispatched.
  void StartProbe(uint32_t intervalMs, std::function<void()> probe);
  void StopProbe();
  CBmp* object() const { return CBmpFromWindow(view); }

  vorlix::VirtualScreen* screen = nullptr;
  HWND parent = nullptr;
  HWND view = nullptr;
};

}  // namespace transitiontest
