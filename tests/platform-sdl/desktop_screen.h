// For tests on a private desktop: the SDL screen installed for the life of a
// test, and a message pump that waits for what the desktop does.
#pragma once

#include <chrono>
#include <thread>

#include "internal/user_bridge.h"
#include "screen/sdl/sdl_screen.h"
#include "screen/virtual/virtual_screen.h"
#include "windows.h"

namespace vorlix::test {

// Pumps this thread's messages until `done` holds or `seconds` pass.
template <typename F>
bool PumpUntil(F done, int seconds = 5) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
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

// The desktop screen, let go before the private X server is ended, as Xlib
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

}  // namespace vorlix::test
