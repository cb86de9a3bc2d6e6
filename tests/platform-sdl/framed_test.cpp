// A framed window under a real window manager (openbox on a private Xvfb):
// the window keeps the rectangle the program gave it, frame included, the
// client shrinks by the frame the window manager reports, and the desktop
// shows the client's pixels inside that frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "internal/user_bridge.h"
#include "pattern.h"
#include "private_desktop.h"
#include "screen/sdl/sdl_screen.h"
#include "screen/virtual/virtual_screen.h"
#include "windows.h"
#include "x_probe.h"

namespace vorlix {
namespace {

template <typename F>
bool PumpUntil(F done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// Lets the desktop screen go before the private X server is ended, as Xlib
// ends a process whose server vanishes.
struct DesktopScreen {
  DesktopScreen() {
    ResetWindowManager();
    InstallScreen(CreateSdlScreen(""));
  }
  ~DesktopScreen() {
    ResetWindowManager();
    UseVirtualScreen(640, 480, 32);
  }
};

// Starting a private X server and a window manager is slow and, on a loaded
// machine, not always timely; the test runs when VORLIX_TEST_WM=1 asks for it.
TEST(DesktopWithWindowManager, FramedWindowKeepsItsRectangleAndTheClientShrinksByTheFrame) {
  if (test::TestDisplay().empty()) GTEST_SKIP() << "no test X server (VORLIX_TEST_DISPLAY is unset)";
  const char* wanted = std::getenv("VORLIX_TEST_WM");
  if (!wanted || std::string(wanted) != "1") GTEST_SKIP() << "set VORLIX_TEST_WM=1 to run it under openbox";
  test::PrivateDesktop desktop;
  if (desktop.display().empty()) GTEST_SKIP() << desktop.why();
  test::XProbe probe(desktop.display());
  ASSERT_TRUE(probe.ok());
  setenv("SDL_VIDEODRIVER", "x11", 1);
  DesktopScreen screen;

  HWND window = demo::CreateDemoWindow(false, 100, 80, 400, 300, 0);
  ASSERT_NE(window, nullptr);
  RECT client{};
  ASSERT_TRUE(PumpUntil([&] {
    GetClientRect(window, &client);
    return client.right < 400 && client.bottom < 300;
  })) << "the window manager's frame never arrived";
  RECT outer;
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 80);
  EXPECT_EQ(outer.right, 500);
  EXPECT_EQ(outer.bottom, 380);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const int left = origin.x - outer.left, top = origin.y - outer.top;
  EXPECT_GT(top, left) << "a caption above the client";
  EXPECT_GE(400 - client.right, left);

  // The first bar is white at the client's corner, the panel dark blue at
  // the opposite one, and just above the client is the frame, not ours.
  EXPECT_TRUE(PumpUntil([&] { return probe.pixel(origin.x + 1, origin.y + 1) == 0xFFFFFF; }));
  EXPECT_EQ(probe.pixel(origin.x + client.right - 2, origin.y + client.bottom - 2), 0x000080u);
  EXPECT_NE(probe.pixel(origin.x + 1, origin.y - 2), 0xFFFFFFu);
}

}  // namespace
}  // namespace vorlix
