// A view on a virtual screen: a full-screen parent pop-up with one view
// filling its client area, on a screen of the depth the test is run for.
// Pictures are made in memory with cube-exact colours, so that the 8-bit
// screen shows them without dithering noise and pixels can be compared
// exactly on every depth.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "display/cube_palette.h"
#include "screen/virtual/virtual_screen.h"
#include "tests/support/picture_fixture.h"
#include "view/cbmp.h"

namespace viewtest {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBackground = RGB(0, 102, 51);  // a cube colour, not a static one

// A screen pixel (0x00RRGGBB) as a COLORREF (0x00BBGGRR).
inline COLORREF AsColour(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

inline Bitmap* SolidPicture(int32_t width, int32_t height, COLORREF colour) {
  return MakePicture(width, height, [colour](int, int) { return colour; });
}

class ViewFixture : public ::testing::TestWithParam<int> {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  void SetUp() override { Open(kWidth, kHeight, GetParam()); }
  void TearDown() override { Close(); }

  void Open(int width, int height, int depth);
  void Close();
  // Dispatches everything that is due now, paints included; time stands still.
  void Pump();
  // Dispatches messages until `done` holds or `limitMs` of virtual time pass.
  bool PumpUntil(const std::function<bool()>& done, uint32_t limitMs);
  COLORREF Pixel(int x, int y) const { return AsColour(screen->capture().at(x, y)); }
  CBmp* object() const { return CBmpFromWindow(view); }

  vorlix::VirtualScreen* screen = nullptr;
  HWND parent = nullptr;
  HWND view = nullptr;
};

// Depths every windowed test runs on.
inline std::string DepthName(const ::testing::TestParamInfo<int>& info) {
  return std::to_string(info.param) + "bit";
}

}  // namespace viewtest
