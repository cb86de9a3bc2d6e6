// Programs built on the platform, run on the desktop screen under Xvfb: the
// demo's picture on the desktop is the virtual screen's snapshot pixel for
// pixel (at 32 bits and on the emulated 8-bit display), a framed window gets
// the desktop's frame (none on a bare X server), xdotool's keys and clicks
// arrive as the messages and characters a window procedure expects, the
// cursor hides, and without a display window creation fails with one clear
// line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include "internal/user_bridge.h"
#include "pattern.h"
#include "screen/sdl/sdl_screen.h"
#include "screen/virtual/virtual_screen.h"
#include "windows.h"
#include "x_probe.h"

namespace vorlix {
namespace {

using test::XdoTool;
using test::XProbe;

struct Logged {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Logged> g_log;

LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_CHAR: case WM_CLOSE:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_MOUSEWHEEL: case WM_SIZE: case WM_MOVE:
      g_log.push_back(Logged{message, wParam, lParam});
      if (message == WM_CLOSE) return 0;  // kept open: the test looks on
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Writes 0x00RRGGBB pixels as a PPM, to look at when a comparison fails.
void WritePpm(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  for (uint32_t p : rgb) {
    unsigned char c[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    std::fwrite(c, 1, 3, f);
  }
  std::fclose(f);
}

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = test::TestDisplay();
    if (display_.empty()) GTEST_SKIP() << "no test X server (VORLIX_TEST_DISPLAY is unset)";
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    probe_ = std::make_unique<XProbe>(display_);
    ASSERT_TRUE(probe_->ok()) << "cannot open " << display_;
    g_log.clear();
  }
  void TearDown() override {
    ResetWindowManager();
    UseVirtualScreen(640, 480, 32);  // lets the desktop screen go
  }

  void UseDesktop(const std::string& options) {
    ResetWindowManager();
    InstallScreen(CreateSdlScreen(options));
  }

  // Pumps the queue until `done` holds or five seconds pass.
  template <typename F>
  bool PumpUntil(F done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      PumpMessages();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  void PumpFor(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  HWND LoggingWindow(DWORD style, RECT r) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = LoggingProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.hbrBackground = CreateSolidBrush(RGB(0, 128, 0));
      wc.lpszClassName = "DesktopLogging";
      registered = RegisterClassA(&wc) != 0;
    }
    return CreateWindowExA(0, "DesktopLogging", "log", style | WS_VISIBLE, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }

  std::vector<Logged> Seen(std::initializer_list<UINT> kinds) const {
    std::vector<Logged> out;
    for (const Logged& l : g_log)
      for (UINT k : kinds)
        if (l.message == k) out.push_back(l);
    return out;
  }

  std::string display_;
  std::unique_ptr<XProbe> probe_;
};

// The demo, full screen, on each screen; the desktop's pixels must be the
// virtual screen's snapshot exactly.
TEST_F(DesktopTest, DemoLooksTheSameOnTheDesktopAsOnTheVirtualScreen) {
  const int width = probe_->width(), height = probe_->height();
  struct Case {
    const char* options;
    int depth;
  } const cases[] = {{"", 32}, {"8", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("depth ") + std::to_string(c.depth));
    ResetWindowManager();
    VirtualScreen& virt = UseVirtualScreen(width, height, c.depth);
    ASSERT_NE(demo::CreateDemoWindow(true, 0, 0, 0, 0, 0), nullptr);
    PumpMessages();
    ScreenPixels expected = virt.capture();

    UseDesktop(c.options);
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
    ASSERT_NE(demo::CreateDemoWindow(true, 0, 0, 0, 0, 0), nullptr);
    std::vector<uint32_t> shown(size_t(width) * size_t(height));
    size_t differing = 0;
    PumpUntil([&] {
      probe_->capture(0, 0, width, height, shown.data());
      differing = 0;
      for (size_t i = 0; i < shown.size(); ++i) differing += shown[i] != expected.rgb[i];
      return differing == 0;
    });
    EXPECT_EQ(differing, 0u) << "pixels differ; see virtual-" << c.depth << ".ppm and desktop-" << c.depth << ".ppm";
    if (differing) {
      WritePpm("virtual-" + std::to_string(c.depth) + ".ppm", width, height, expected.rgb);
      WritePpm("desktop-" + std::to_string(c.depth) + ".ppm", width, height, shown);
    }
  }
}

// A bare X server draws no frames: the window rectangle is the client's, and
// the desktop shows the client where the program put the window.
TEST_F(DesktopTest, FramedWindowHasTheDesktopsFrameWhichIsNoneOnABareServer) {
  UseDesktop("");
  HWND window = demo::CreateDemoWindow(false, 100, 120, 320, 240, 0);
  ASSERT_NE(window, nullptr);
  RECT outer, client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 120);
  EXPECT_EQ(outer.right - outer.left, 320);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);
  // The first bar is white, the last black, the panel dark blue.
  EXPECT_TRUE(PumpUntil([&] { return probe_->pixel(102, 122) == 0xFFFFFF; }));
  EXPECT_EQ(probe_->pixel(100 + 318, 122), 0x000000u);
  EXPECT_EQ(probe_->pixel(102, 120 + 238), 0x000080u);

  // MoveWindow moves and sizes the desktop's window.
  MoveWindow(window, 200, 150, 200, 100, TRUE);
  EXPECT_TRUE(PumpUntil([&] { return probe_->pixel(202, 152) == 0xFFFFFF && probe_->pixel(102, 122) == 0; }));
}

// Titles are Windows-1252 shown as UTF-8; a move or resize made on the
// desktop's side gives WM_MOVE and WM_SIZE; its close box gives WM_CLOSE.
TEST_F(DesktopTest, TitleMoveSizeAndCloseComeFromTheDesktop) {
  UseDesktop("");
  HWND window = LoggingWindow(WS_OVERLAPPEDWINDOW, RECT{10, 20, 210, 170});
  ASSERT_NE(window, nullptr);
  SetWindowTextA(window, "Caf\xe9 \x80 \x97 \x81");
  unsigned long x = 0;
  ASSERT_TRUE(PumpUntil([&] { return (x = probe_->findWindow("Caf\u00e9 \u20ac \u2014 \u0081")) != 0; }));

  g_log.clear();
  probe_->moveResize(x, 50, 60, 300, 200);
  ASSERT_TRUE(PumpUntil([&] { return !Seen({WM_SIZE}).empty() && !Seen({WM_MOVE}).empty(); }));
  Logged size = Seen({WM_SIZE}).back(), move = Seen({WM_MOVE}).back();
  EXPECT_EQ(LOWORD(size.lParam), 300);
  EXPECT_EQ(HIWORD(size.lParam), 200);
  EXPECT_EQ(GET_X_LPARAM(move.lParam), 50);
  EXPECT_EQ(GET_Y_LPARAM(move.lParam), 60);
  RECT outer;
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, 50);
  EXPECT_EQ(outer.bottom, 260);

  probe_->askToClose(x);
  EXPECT_TRUE(PumpUntil([&] { return !Seen({WM_CLOSE}).empty(); }));
}

TEST_F(DesktopTest, KeysAndClicksArriveAsMessagesAndCharacters) {
  UseDesktop("");
  const int width = probe_->width(), height = probe_->height();
  HWND window = LoggingWindow(WS_POPUP, RECT{0, 0, width, height});
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(XdoTool("mousemove 200 150"));
  PumpFor(200);
  g_log.clear();

  ASSERT_TRUE(XdoTool("key a shift+b 7 space Escape"));
  ASSERT_TRUE(PumpUntil([&] { return Seen({WM_CHAR}).size() >= 5; }));
  std::string typed;
  for (const Logged& l : Seen({WM_CHAR})) typed.push_back(char(l.wParam));
  EXPECT_EQ(typed, std::string("aB7 \x1b"));
  std::vector<Logged> downs = Seen({WM_KEYDOWN});
  ASSERT_GE(downs.size(), 6u);
  EXPECT_EQ(downs[0].wParam, WPARAM('A'));
  EXPECT_EQ(downs[1].wParam, WPARAM(VK_SHIFT));
  EXPECT_EQ(downs[2].wParam, WPARAM('B'));

  // Alt+F4 closes, as on Win32: system keys, then WM_CLOSE.
  g_log.clear();
  ASSERT_TRUE(XdoTool("key alt+F4"));
  ASSERT_TRUE(PumpUntil([&] { return !Seen({WM_CLOSE}).empty(); }));
  std::vector<Logged> sys = Seen({WM_SYSKEYDOWN});
  ASSERT_EQ(sys.size(), 2u);
  EXPECT_EQ(sys[0].wParam, WPARAM(VK_MENU));
  EXPECT_EQ(sys[1].wParam, WPARAM(VK_F4));

  // Clicks in client coordinates; the second of two quick presses is a
  // double click by the window manager's rule; the wheel turns by 120.
  g_log.clear();
  ASSERT_TRUE(XdoTool("click 1"));
  ASSERT_TRUE(PumpUntil([&] { return Seen({WM_LBUTTONUP}).size() == 1; }));
  PumpFor(600);  // past the double-click time
  ASSERT_TRUE(XdoTool("click --repeat 2 --delay 80 1 click 3 click 2 click 4 click 5"));
  ASSERT_TRUE(PumpUntil([&] { return Seen({WM_MOUSEWHEEL}).size() == 2; }));
  std::vector<Logged> presses = Seen({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_MBUTTONDOWN});
  const UINT expected[] = {WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  ASSERT_EQ(presses.size(), std::size(expected));
  for (size_t i = 0; i < presses.size(); ++i) {
    EXPECT_EQ(presses[i].message, expected[i]) << i;
    EXPECT_EQ(GET_X_LPARAM(presses[i].lParam), 200) << i;
    EXPECT_EQ(GET_Y_LPARAM(presses[i].lParam), 150) << i;
  }
  std::vector<Logged> wheel = Seen({WM_MOUSEWHEEL});
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), 120);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[1].wParam), -120);
}

TEST_F(DesktopTest, ShowCursorHidesThePointerOverTheWindow) {
  UseDesktop("");
  ASSERT_NE(LoggingWindow(WS_POPUP, RECT{0, 0, 300, 200}), nullptr);
  ASSERT_TRUE(XdoTool("mousemove 100 100"));
  EXPECT_TRUE(PumpUntil([&] { return !probe_->cursorBlank(); }));
  ShowCursor(FALSE);
  EXPECT_TRUE(PumpUntil([&] { return probe_->cursorBlank(); }));
  ShowCursor(TRUE);
  EXPECT_TRUE(PumpUntil([&] { return !probe_->cursorBlank(); }));
}

// MessageBoxA shows a real box and returns once it is dismissed (here by
// Return, its default button, or failing that by ending its connection).
// SDL shows the box from a forked child, so the "user" is a separate
// process: a thread inside Xlib at the moment of the fork would leave the
// child's Xlib locked.
TEST_F(DesktopTest, MessageBoxShowsABoxAndReturnsWhenDismissed) {
  UseDesktop("");
  const std::string script =
      "DISPLAY=" + display_ + "; export DISPLAY; find() { xwininfo -root -tree | awk '/\"Vorlix box test\"/ {print $1; exit}'; }; "
      "for i in $(seq 200); do id=$(find); [ -n \"$id\" ] && break; sleep 0.05; done; "
      "[ -n \"$id\" ] || exit 1; sleep 0.2; xdotool windowfocus --sync $id key Return; "
      "for i in $(seq 20); do [ -n \"$(find)\" ] || exit 0; sleep 0.05; done; xdotool windowkill $id; exit 0";
  // The user is started before the box and then only waits: SDL shows the
  // box from a forked process, and a fork while another thread of this one
  // allocates can leave the child stuck on the sanitizer allocator's lock.
  const std::string command = "(" + script + ") >/dev/null 2>&1";
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(command.c_str()), nullptr};
  pid_t user = -1;
  ASSERT_EQ(posix_spawn(&user, "/bin/sh", nullptr, nullptr, argv, environ), 0);
  EXPECT_EQ(MessageBoxA(nullptr, "Caf\xe9 is open", "Vorlix box test", MB_OK), IDOK);
  int userStatus = -1;
  waitpid(user, &userStatus, 0);
  EXPECT_TRUE(WIFEXITED(userStatus) && WEXITSTATUS(userStatus) == 0) << "no box appeared";
}

// A HiDPI desktop says its scale through Xft.dpi: text comes out that much
// taller, and without the resource it keeps its size.
TEST_F(DesktopTest, XftDpiScalesTextByTheDesktopsFactor) {
  auto textHeight = [] {
    LOGFONTA logical{};
    logical.lfHeight = -20;
    logical.lfWeight = FW_NORMAL;
    std::strcpy(logical.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirectA(&logical);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, "Hg", 2, &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return int(size.cy);
  };
  probe_->setResources("");
  UseDesktop("");
  const int plain = textHeight();
  ASSERT_GT(plain, 15);
  struct Case {
    const char* resources;
    double scale;
  } const cases[] = {
      {"", 1.0}, {"Xft.dpi:\t96\n", 1.0}, {"Xft.antialias:\t1\nXft.dpi:\t192\n", 2.0}, {"Xft.dpi: 144\n", 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resources);
    probe_->setResources(c.resources);
    UseDesktop("");
    EXPECT_DOUBLE_EQ(CurrentScreen().textScale(), c.scale);
    EXPECT_NEAR(textHeight(), plain * c.scale, 2.0);
  }
  probe_->setResources("");
}

// The screen keeps the X errors of its own windows from ending the process
// (AWindowDestroyedFromOutsideEndsTheShowNormally shows those), and hands
// every other error to the handler that was in place before it: an error of
// another connection of the process still reaches that handler.
TEST_F(DesktopTest, XErrorsOfOtherConnectionsReachTheHandlerInPlaceBefore) {
  test::ErrorCounter counter;
  UseDesktop("");
  HWND window = LoggingWindow(WS_OVERLAPPEDWINDOW, RECT{40, 40, 240, 190});
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return probe_->findWindow("log") != 0; }));
  probe_->failARequest();
  EXPECT_EQ(counter.count(), 1);
  DestroyWindow(window);
  // The screen lets SDL go, and SDL puts back the handler it found, before
  // the counter puts back its own.
  ResetWindowManager();
  UseVirtualScreen(640, 480, 32);
}

// VORLIX_SCREEN: the desktop unless the virtual screen is asked for.
TEST_F(DesktopTest, ScreenSettingChoosesTheDesktopUnlessVirtualIsAsked) {
  struct Case {
    const char* setting;
    bool desktop;
    int bitsPerPixel;
    bool warns;
  } const cases[] = {
      {nullptr, true, 32, false},      {"", true, 32, false},          {"sdl", true, 32, false},
      {"sdl:8", true, 8, false},       {"desktop", true, 32, true},    {"virtual:320x200x16", false, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    testing::internal::CaptureStderr();
    std::unique_ptr<Screen> screen = CreateScreenFromSetting(c.setting);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(screen->drawsFrames(), c.desktop);
    EXPECT_EQ(screen->facts().bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(!said.empty(), c.warns) << said;
    if (c.desktop) {
      EXPECT_EQ(screen->facts().width, probe_->width());
    }
  }
}

// No display at all: window creation fails at once, with one line saying
// why; a message box then goes to stderr.
TEST(DesktopWithoutDisplay, WindowCreationFailsWithAClearLine) {
  setenv("DISPLAY", ":65000", 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  ResetWindowManager();
  testing::internal::CaptureStderr();
  InstallScreen(CreateScreenFromSetting(nullptr));
  EXPECT_EQ(demo::CreateDemoWindow(false, 0, 0, 200, 100, 0), nullptr);
  MessageBoxA(nullptr, "SlideCreate() failed", "Error", MB_OK);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("vorlix: cannot open a display"), std::string::npos) << said;
  EXPECT_NE(said.find("Error: SlideCreate() failed\n"), std::string::npos) << said;
  UseVirtualScreen(640, 480, 32);
}

}  // namespace
}  // namespace vorlix
