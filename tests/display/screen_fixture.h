// A window on a fresh virtual screen of a chosen size and depth, with the
// dither tables and the real cube palette, for tests of what the display code
// asks of the drawing services. Checks on leaving that every GDI handle made
// during the test was deleted again.
#pragma once

#include <gtest/gtest.h>

#include "display/cube_palette.h"
#include "internal/gdi_bridge.h"
#include "internal/user_bridge.h"
#include "screen/virtual/virtual_screen.h"
#include "tests/support/parent_window.h"
#include "windows.h"

class ScreenTest : public ::testing::Test {
 protected:
  void TearDown() override { Close(); }

  void Open(int width, int height, int depth) {
    Close();
    vorlix::ResetWindowManager();
    vorlix::UseVirtualScreen(width, height, depth);
    WarmUpStockObjects();
    handlesBefore_ = vorlix::GdiLiveHandles();
    ASSERT_EQ(DitherInit(6, 6, 6), 1);
    window = CreateParentWindow("DisplayTest", DefWindowProcA, 320, 240);
    ASSERT_NE(window, nullptr);
    open_ = true;
  }

  void Close() {
    if (!open_) return;
    DestroyWindow(window);
    DitherFree();
    EXPECT_EQ(vorlix::GdiLiveHandles(), handlesBefore_) << "GDI handles left behind";
    vorlix::ResetWindowManager();
    open_ = false;
  }

  HWND window = nullptr;

 private:
  // Stock objects are made on first use and live on; make them before counting.
  static void WarmUpStockObjects() {
    for (int i = 0; i <= DEFAULT_GUI_FONT; ++i) GetStockObject(i);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, section);
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
  }

  bool open_ = false;
  size_t handlesBefore_ = 0;
};
