// The SDL screen on a real X server (Xvfb): windows appear with what was
// drawn, a screen-sized pop-up covers the screen, xdotool's keys and clicks
// arrive as the right input events, the pointer hides, and another thread's
// wake ends a wait. Everything is checked from the server's side.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "screen/sdl/sdl_screen.h"
#include "windows.h"
#include "x_probe.h"

namespace vorlix {
namespace {

using test::XdoTool;
using test::XProbe;

// A 32-bit screen surface filled with one colour (0x00RRGGBB).
struct TestSurface {
  // s.top points into s.owned's storage, so owned must keep its size for as long as the surface is
  // used.
  Surface s;
  TestSurface(int width, int height, uint32_t colour) {
    s.width = width, s.height = height, s.bitsPerPixel = 32, s.stride = width * 4;
    s.owned.resize(size_t(s.stride) * size_t(height));
    s.top = s.owned.data();
    fill(s.bounds(), colour);
  }
  // Right and bottom are exclusive: {0, 0, 80, 60} paints columns 0 to 79 and rows 0 to 59.
  // Nothing is clipped, so r must lie inside the surface.
  void fill(const RECT& r, uint32_t colour) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) reinterpret_cast<uint32_t*>(s.row(y))[x] = colour;
  }
};

class SdlScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = test::TestDisplay();
    if (display_.empty()) GTEST_SKIP() << "no test X server (VORLIX_TEST_DISPLAY is unset)";
    // SDL reads these variables when it starts its video, so they must be set before the screen is
    // made.
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    probe_ = std::make_unique<XProbe>(display_);
    ASSERT_TRUE(probe_->ok()) << "cannot open " << display_;
    screen_ = CreateSdlScreen(options());
    // A trial window, made without a surface, shows whether SDL reached the display. Its id, 99,
    // stays clear of the ids that show() counts up from 1.
    ASSERT_NE(screen_->windowCreated(99, ScreenWindowInfo{}, nullptr), ScreenResult::failed) << "no SDL display";
    screen_->windowDestroyed(99);
  }
  virtual std::string options() const { return ""; }

  // Makes and shows a window, and waits until the server shows `colour` at
  // its top-left corner.
  ScreenWindowId show(const RECT& rect, bool popup, TestSurface& surface, uint32_t colour) {
    ScreenWindowInfo info;
    info.rect = rect, info.visible = true, info.popup = popup, info.title = "Vorlix test";
    ScreenWindowId id = next_++;
    EXPECT_EQ(screen_->windowCreated(id, info, &surface.s), ScreenResult::ok);
      // Samples two pixels in from the corner, in screen coordinates. Pumping while polling lets
      // the screen handle its events. EXPECT is used because ASSERT cannot stand in a function
      // that returns a value.
      EXPECT_TRUE(pumpUntil([&] { return probe_->pixel(rect.left + 2, rect.top + 2) == colour; }))
        << "window never showed";
    return id;
  }

  // Pumps the screen's input until `done` holds or five seconds pass.
  template <typename F>
  bool pumpUntil(F done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      screen_->waitInput(20, false, events_);
      if (done()) return true;
    }
    // One more try after the deadline, so done may be called again after failing and must bear
    // that.
    return done();
  }

  // Input events of the given kinds, in order, collected until `count` came.
  std::vector<InputEvent> collect(std::initializer_list<InputEvent::Kind> kinds, size_t count) {
    std::vector<InputEvent> got;
    // The result is ignored: after five seconds got may hold fewer than count events, so callers
    // check its size before indexing.
    pumpUntil([&] {
      for (const InputEvent& e : events_)
        for (InputEvent::Kind k : kinds)
          if (e.kind == k) got.push_back(e);
      // Emptied each round, or the same events would be copied again; events of other kinds are
      // dropped here too.
      events_.clear();
      return got.size() >= count;
    });
    return got;
  }

  std::string display_;
  std::unique_ptr<XProbe> probe_;
  std::unique_ptr<Screen> screen_;
  std::vector<InputEvent> events_;
  ScreenWindowId next_ = 1;
};

TEST_F(SdlScreenTest, FramedWindowShowsWhatWasDrawnAndOnlyTheDirtyPart) {
  const RECT rect{40, 50, 200, 170};
  TestSurface surface(160, 120, 0x202020);
  surface.fill(RECT{0, 0, 80, 60}, 0xFF0000);
  surface.fill(RECT{80, 60, 160, 120}, 0x0000FF);
  ScreenWindowId id = show(rect, false, surface, 0xFF0000);
  // Surface point (150, 110) lies in the blue quarter; (150, 10), read next, lies in neither
  // filled part and keeps the grey.
  EXPECT_EQ(probe_->pixel(40 + 150, 50 + 110), 0x0000FFu);
  EXPECT_EQ(probe_->pixel(40 + 150, 50 + 10), 0x202020u);

  // Two changes, one marked dirty: only that one reaches the screen.
  surface.fill(RECT{0, 60, 40, 120}, 0x00FF00);
  surface.fill(RECT{120, 0, 160, 40}, 0xFFFF00);
  screen_->present(id, Region(RECT{0, 60, 40, 120}));
  EXPECT_TRUE(pumpUntil([&] { return probe_->pixel(40 + 20, 50 + 90) == 0x00FF00; }));
  // Read only after the green has arrived, so the present is known to be done: (140, 20) is yellow
  // in the surface and must still be grey on the screen.
  EXPECT_EQ(probe_->pixel(40 + 140, 50 + 20), 0x202020u);
  EXPECT_EQ(screen_->windowDestroyed(id), ScreenResult::ok);
}

TEST_F(SdlScreenTest, ScreenSizedPopupCoversTheScreen) {
  ScreenFacts facts = screen_->facts();
  EXPECT_EQ(facts.width, probe_->width());
  EXPECT_EQ(facts.height, probe_->height());
  EXPECT_EQ(facts.bitsPerPixel, 32);
  TestSurface surface(facts.width, facts.height, 0x00C000);
  show(RECT{0, 0, facts.width, facts.height}, true, surface, 0x00C000);
  const int w = facts.width, h = facts.height;
  // show() looked only near the top-left corner; the four corners prove the size, on 800x600 up to
  // (799, 599). The later pairs take their type from the first.
  for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
    EXPECT_EQ(probe_->pixel(x, y), 0x00C000u) << x << "," << y;
}

TEST_F(SdlScreenTest, KeysArriveAsVirtualKeys) {
  TestSurface surface(300, 200, 0x404040);
  show(RECT{0, 0, 300, 200}, false, surface, 0x404040);
  // With no window manager to give focus, X normally sends keys to the window under the pointer,
  // so the pointer is put inside the window.
  ASSERT_TRUE(XdoTool("mousemove 150 100"));
  struct Case {
    const char* name;
    unsigned virtualKey;
  } const cases[] = {
      {"BackSpace", VK_BACK}, {"Tab", VK_TAB},       {"Return", VK_RETURN}, {"Escape", VK_ESCAPE},
      {"space", VK_SPACE},    {"Pause", VK_PAUSE},   {"Prior", VK_PRIOR},   {"Next", VK_NEXT},
      {"End", VK_END},        {"Home", VK_HOME},     {"Left", VK_LEFT},     {"Up", VK_UP},
      {"Right", VK_RIGHT},    {"Down", VK_DOWN},     {"a", 'A'},            {"z", 'Z'},
      {"0", '0'},             {"9", '9'},            {"F1", VK_F1},         {"F12", VK_F12},
  };
  std::string names;
  for (const Case& c : cases) names += std::string(" ") + c.name;
  // A single xdotool call presses and releases each key before the next, so the events come in
  // down and up pairs.
  ASSERT_TRUE(XdoTool("key" + names));
  const size_t n = std::size(cases);
  // 20 cases make 40 events; for Tab, at i = 1, they are got[2] and got[3].
  std::vector<InputEvent> got = collect({InputEvent::Kind::keyDown, InputEvent::Kind::keyUp}, 2 * n);
  ASSERT_EQ(got.size(), 2 * n);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(got[2 * i].kind, InputEvent::Kind::keyDown) << cases[i].name;
    EXPECT_EQ(got[2 * i].virtualKey, cases[i].virtualKey) << cases[i].name;
    EXPECT_FALSE(got[2 * i].alt) << cases[i].name;
    EXPECT_EQ(got[2 * i + 1].kind, InputEvent::Kind::keyUp) << cases[i].name;
    EXPECT_EQ(got[2 * i + 1].virtualKey, cases[i].virtualKey) << cases[i].name;
    EXPECT_EQ(got[2 * i].window, 1u);
  }

  // With Alt held, keys carry it (the window manager makes WM_SYSKEYDOWN).
  ASSERT_TRUE(XdoTool("key alt+F4"));
  got = collect({InputEvent::Kind::keyDown}, 2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].virtualKey, unsigned(VK_MENU));
  EXPECT_EQ(got[1].virtualKey, unsigned(VK_F4));
  EXPECT_TRUE(got[1].alt);
}

TEST_F(SdlScreenTest, MouseArrivesRelativeToTheWindow) {
  TestSurface surface(200, 150, 0x606060);
  show(RECT{100, 80, 300, 230}, false, surface, 0x606060);
  ASSERT_TRUE(XdoTool("mousemove 130 100"));
  std::vector<InputEvent> moves = collect({InputEvent::Kind::mouseMove}, 1);
  ASSERT_FALSE(moves.empty());
  // The window starts at (100, 80), so 130 - 100 = 30 and 100 - 80 = 20. The last move is used
  // because earlier ones may come from the way there.
  EXPECT_EQ(moves.back().x, 30);
  EXPECT_EQ(moves.back().y, 20);

  ASSERT_TRUE(XdoTool("click 1 click 3 click 2"));
  using K = InputEvent::Kind;
  std::vector<InputEvent> got = collect({K::buttonDown, K::buttonUp}, 6);
  ASSERT_EQ(got.size(), 6u);
  const MouseButton order[] = {MouseButton::left, MouseButton::right, MouseButton::middle};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[2 * i].kind, K::buttonDown);
    EXPECT_EQ(got[2 * i + 1].kind, K::buttonUp);
    EXPECT_EQ(got[2 * i].button, order[i]);
    EXPECT_EQ(got[2 * i].x, 30);
    EXPECT_EQ(got[2 * i].y, 20);
  }

  // X reports a wheel notch as a click of button 4 (away) or 5 (toward).
  ASSERT_TRUE(XdoTool("click 4 click 5 click 5"));
  // A click is a press and a release, yet each notch must give one event, not two; 120 is Win32's
  // WHEEL_DELTA.
  got = collect({K::wheel}, 3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].wheelDelta, 120);
  EXPECT_EQ(got[1].wheelDelta, -120);
  EXPECT_EQ(got[2].wheelDelta, -120);
  EXPECT_EQ(got[0].x, 30);
}

TEST_F(SdlScreenTest, CursorHidesOverOurWindowAndComesBack) {
  TestSurface surface(200, 150, 0x808080);
  show(RECT{0, 0, 200, 150}, false, surface, 0x808080);
  ASSERT_TRUE(XdoTool("mousemove 50 50"));
  // The pointer must first be seen, or the blank image checked next would prove nothing.
  EXPECT_TRUE(pumpUntil([&] { return !probe_->cursorBlank(); }));
  screen_->setCursorVisible(false);
  EXPECT_TRUE(pumpUntil([&] { return probe_->cursorBlank(); }));
  screen_->setCursorVisible(true);
  EXPECT_TRUE(pumpUntil([&] { return !probe_->cursorBlank(); }));
}

TEST_F(SdlScreenTest, WakeFromAnotherThreadEndsAnEndlessWait) {
  TestSurface surface(100, 100, 0x101010);
  show(RECT{0, 0, 100, 100}, false, surface, 0x101010);
  // Up to 200 ms of pumping, then a clear: leftovers of the window's appearing could otherwise end
  // the wait below in place of wake().
  for (int i = 0; i < 10; ++i) screen_->waitInput(20, false, events_);  // let the server settle
  events_.clear();
  std::thread waker([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    screen_->wake();
  });
  std::vector<InputEvent> events;
  WaitResult result = screen_->waitInput(-1, true, events);
  waker.join();
  // The wait had no limit, but a wake is reported as timeout. If wake() did nothing, the test
  // would hang at the wait instead of reaching this line.
  EXPECT_EQ(result, WaitResult::timeout);
}

// No X11 or Wayland display: one clear line, and window creation fails
// instead of hanging or crashing.
TEST(SdlScreenWithoutDisplay, SaysSoAndFailsWindows) {
  setenv("DISPLAY", ":65000", 1);
  unsetenv("WAYLAND_DISPLAY");
  // The fixture's tests set this to x11 in the same process; it is cleared so that SDL makes its
  // own choice of driver.
  unsetenv("SDL_VIDEODRIVER");
  testing::internal::CaptureStderr();
  std::unique_ptr<Screen> screen = CreateSdlScreen("");
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("cannot open a display"), std::string::npos) << said;
  ScreenWindowInfo info;
  info.rect = RECT{0, 0, 100, 100};
  EXPECT_EQ(screen->windowCreated(1, info, nullptr), ScreenResult::failed);
  std::vector<InputEvent> events;
  // An endless wait with nothing to wait on must return as idle; blocking would hang the test.
  EXPECT_EQ(screen->waitInput(-1, false, events), WaitResult::idle);
  testing::internal::CaptureStderr();
  screen->messageBox("Error", "RegisterClass() failed", MB_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: RegisterClass() failed\n");
}

}  // namespace
}  // namespace vorlix
