// A framed window under a real window manager (openbox on a private Xvfb):
// the frame the window manager reports only once the window is mapped goes
// around the client the program asked for, the desktop shows the client's
// pixels inside that frame, and a window maximised by a double click on its
// title bar is drawn at its new size. Each step waits for what the window
// manager does with a generous bound: on a busy machine openbox may frame,
// draw and maximise many seconds late, which makes the test slower, not red.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "internal/user_bridge.h"
#include "pattern.h"
#include "desktop_screen.h"
#include "private_desktop.h"
#include "screen/sdl/sdl_screen.h"
#include "screen/virtual/virtual_screen.h"
#include "windows.h"
#include "x_probe.h"

namespace vorlix {
namespace {

// Long enough for a window manager starved of the processor (seen at a load
// average of 70), short enough that a frame that never comes still ends the
// test well within its time limit.
constexpr int kManagerSeconds = 60;

// A private desktop with openbox, a probe of its screen, and the SDL
// screen on it; made in this order and ended in the reverse one.
class DesktopWithWindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::TestDisplay().empty()) GTEST_SKIP() << "no test X server (VORLIX_TEST_DISPLAY is unset)";
    desktop_ = std::make_unique<test::PrivateDesktop>();
    if (desktop_->display().empty()) GTEST_SKIP() << desktop_->why();
    probe_ = std::make_unique<test::XProbe>(desktop_->display());
    ASSERT_TRUE(probe_->ok());
    setenv("SDL_VIDEODRIVER", "x11", 1);
    screen_ = std::make_unique<test::DesktopScreen>();
  }
  std::unique_ptr<test::PrivateDesktop> desktop_;
  std::unique_ptr<test::XProbe> probe_;
  std::unique_ptr<test::DesktopScreen> screen_;
};

TEST_F(DesktopWithWindowManager, FrameGoesAroundTheClientAskedForAndMaximisingRedraws) {

  HWND window = demo::CreateDemoWindow(false, 100, 80, 400, 300, 0);
  ASSERT_NE(window, nullptr);
  RECT outer{}, client{};
  ASSERT_TRUE(test::PumpUntil([&] {
    GetWindowRect(window, &outer);
    return outer.bottom - outer.top > 300;
  }, kManagerSeconds)) << "the window manager's frame never arrived";
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 300);
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 80);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const int left = origin.x - outer.left, top = origin.y - outer.top;
  EXPECT_GT(top, left) << "a caption above the client";
  EXPECT_EQ(outer.right - outer.left, 400 + 2 * left) << "the frame's sides alike";

  // The first bar is white at the client's corner, the panel dark blue at
  // the opposite one, and just above the client is the frame, not ours.
  EXPECT_TRUE(test::PumpUntil([&] { return probe_->pixel(origin.x + 1, origin.y + 1) == 0xFFFFFF; }, kManagerSeconds));
  EXPECT_EQ(probe_->pixel(origin.x + client.right - 2, origin.y + client.bottom - 2), 0x000080u);
  EXPECT_NE(probe_->pixel(origin.x + 1, origin.y - 2), 0xFFFFFFu);

  // A double click on the title bar maximises: the window takes the size
  // the desktop gives it and is drawn at that size, panel at the bottom.
  const std::string titleBar = std::to_string(outer.left + 60) + " " + std::to_string(outer.top + top / 2);
  ASSERT_TRUE(test::XdoTool("mousemove " + titleBar + " click --repeat 2 --delay 60 1", desktop_->display()));
  ASSERT_TRUE(test::PumpUntil([&] {
    GetClientRect(window, &client);
    return client.right > 700;
  }, kManagerSeconds)) << "the maximised size never arrived";
  GetWindowRect(window, &outer);
  EXPECT_LE(outer.right - outer.left, probe_->width());
  EXPECT_LE(outer.bottom - outer.top, probe_->height());
  origin = POINT{0, 0};
  ClientToScreen(window, &origin);
  EXPECT_TRUE(test::PumpUntil([&] {
    return probe_->pixel(origin.x + client.right - 2, origin.y + client.bottom - 2) == 0x000080u &&
           probe_->pixel(origin.x + 1, origin.y + 1) == 0xFFFFFFu;
  }, kManagerSeconds)) << "the maximised window is not drawn at its new size";
}

// A window manager that tells the frame of a window it does not show yet is
// asked before the window is shown: a framed window sized to the work area,
// frame included, before it is first shown (as a show fits its window to a
// picture larger than the screen) keeps its whole frame inside the work
// area once the desktop shows it, and the desktop shows the client the
// program sees.
TEST_F(DesktopWithWindowManager, AWindowSizedBeforeItIsShownCountsTheFrame) {

  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "VorlixSizedFirst";
  RegisterClassA(&wc);
  const char* title = "Sized before shown";
  HWND window = CreateWindowExA(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  const int borderWidth = int(outer.right - outer.left - client.right);
  const int borderHeight = int(outer.bottom - outer.top - client.bottom);
  EXPECT_GT(borderHeight, borderWidth) << "a caption above the client, counted before the window is shown";
  EXPECT_GE(borderWidth, 0);

  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  MoveWindow(window, work.left, work.top, work.right - work.left, work.bottom - work.top, TRUE);
  ShowWindow(window, SW_SHOW);
  // Shown, and the window manager's rectangle has followed what the desktop did.
  int x = 0, y = 0, width = 0, height = 0;
  EXPECT_TRUE(test::PumpUntil([&] {
    GetWindowRect(window, &outer);
    return probe_->shownWithFrame(title, x, y, width, height) && outer.left == x && outer.top == y &&
           outer.right == x + width && outer.bottom == y + height;
  }, kManagerSeconds)) << "shown at " << x << "," << y << " " << width << "x" << height << ", the window rectangle "
                       << outer.left << "," << outer.top << " " << outer.right - outer.left << "x"
                       << outer.bottom - outer.top;
  EXPECT_GE(x, work.left);
  EXPECT_GE(y, work.top);
  EXPECT_LE(x + width, work.right) << "the frame's right border off the work area";
  EXPECT_LE(y + height, work.bottom) << "the frame's bottom border off the work area";
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, width - borderWidth);
  EXPECT_EQ(client.bottom, height - borderHeight);
  DestroyWindow(window);
}

}  // namespace
}  // namespace vorlix
