// Desktops a shared test server cannot be: one whose window manager holds
// every window unmapped until it decides otherwise, and one X server with
// two screens. Each runs on a private Xvfb of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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

// The program must not wait for a map that does not come: creating and
// showing the window returns, messages and timers go on, and the window is
// drawn once the desktop shows it. The alarm ends the process if the
// program waits after all.
TEST(DesktopWithHoldingManager, ShowingDoesNotWaitForTheMapAndDrawsOnceMapped) {
  if (test::TestDisplay().empty()) GTEST_SKIP() << "no test X server (VORLIX_TEST_DISPLAY is unset)";
  test::PrivateDesktop desktop(test::DesktopKind{false, {"640x480x24"}});
  if (desktop.display().empty()) GTEST_SKIP() << desktop.why();
  test::HoldingManager manager(desktop.display());
  ASSERT_TRUE(manager.ok());
  test::XProbe probe(desktop.display());
  setenv("SDL_VIDEODRIVER", "x11", 1);
  test::DesktopScreen screen;

  alarm(30);
  const auto start = std::chrono::steady_clock::now();
  HWND window = demo::CreateDemoWindow(true, 0, 0, 0, 0, 0);
  ASSERT_NE(window, nullptr);
  // A timer of the thread's own: the demo window ends itself on one of its own.
  UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
  ASSERT_NE(timer, 0u);
  MSG msg;
  bool ticked = false;
  while (!ticked && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
    ticked = msg.message == WM_TIMER && msg.wParam == timer;
    DispatchMessageA(&msg);
  }
  KillTimer(nullptr, timer);
  EXPECT_TRUE(ticked) << "the program did not go on while the window was held";
  EXPECT_TRUE(manager.holding()) << "the window was never asked to be mapped";
  EXPECT_EQ(probe.pixel(1, 1), 0x000000u) << "nothing on screen while it is held";

  manager.mapAll();
  EXPECT_TRUE(test::PumpUntil([&] {
    manager.holding();
    return probe.pixel(1, 1) == 0xFFFFFFu;
  })) << "not drawn once mapped";
  alarm(0);
}

// SDL makes windows only on the first X screen: DISPLAY=:N.1 and a
// VORLIX_DISPLAY naming the second screen say so and show there, with the
// screen's size that of the screen shown on.
TEST(DesktopWithTwoScreens, WindowsGoToTheFirstXScreenAndOtherChoicesAreSaid) {
  if (test::TestDisplay().empty()) GTEST_SKIP() << "no test X server (VORLIX_TEST_DISPLAY is unset)";
  test::PrivateDesktop desktop(test::DesktopKind{false, {"640x480x24", "800x600x24"}});
  if (desktop.display().empty()) GTEST_SKIP() << desktop.why();
  setenv("SDL_VIDEODRIVER", "x11", 1);
  struct Case {
    const char* screen;  // DISPLAY's screen part
    const char* chosen;  // VORLIX_DISPLAY, or null
    const char* said;    // on stderr, or empty
  } const cases[] = {
      {".0", nullptr, ""},
      {".1", nullptr, "DISPLAY names X screen 1, but windows can only be made on X screen 0"},
      {".0", "1", "VORLIX_DISPLAY=1 is a separate X screen"},
      {".0", "7", "VORLIX_DISPLAY=7 is not a display from 0 to 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("DISPLAY=") + desktop.display() + c.screen + " VORLIX_DISPLAY=" +
                 (c.chosen ? c.chosen : "(unset)"));
    setenv("DISPLAY", (desktop.display() + c.screen).c_str(), 1);
    if (c.chosen) setenv("VORLIX_DISPLAY", c.chosen, 1);
    else unsetenv("VORLIX_DISPLAY");
    testing::internal::CaptureStderr();
    {
      test::DesktopScreen screen;
      EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
      ASSERT_NE(demo::CreateDemoWindow(true, 0, 0, 0, 0, 0), nullptr);
      test::XProbe first(desktop.display() + ".0");
      EXPECT_TRUE(test::PumpUntil([&] { return first.pixel(1, 1) == 0xFFFFFFu; }));
    }
    std::string said = testing::internal::GetCapturedStderr();
    if (*c.said) EXPECT_NE(said.find(c.said), std::string::npos) << said;
    else EXPECT_EQ(said.find("vorlix:"), std::string::npos) << said;
  }
  unsetenv("VORLIX_DISPLAY");
}

}  // namespace
}  // namespace vorlix
