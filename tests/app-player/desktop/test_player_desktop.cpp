// The player on the real desktop screen, under the test X server: a short
// show with music plays itself to its end on its own clock and exits with
// 1; a window destroyed from outside ends the show the normal way; and on
// Wayland (weston nested on the test server) the full-screen show looks as
// on the virtual screen, a desktop that cannot show its pixels ends it with
// a clear line, and a compositor without a seat is refused with one.
// Skips without VORLIX_TEST_DISPLAY.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "private_desktop.h"
#include "show_fixture.h"
#include "weston.h"
#include "x_probe.h"

namespace {

using vorlix::test::XdoTool;
using vorlix::test::XProbe;

std::string TestDisplay() {
  const char* display = std::getenv("VORLIX_TEST_DISPLAY");
  return display && *display ? display : "";
}

class PlayerDesktop : public ::testing::Test, public ShowFixture {
 protected:
  void SetUp() override {
    display_ = TestDisplay();
    if (display_.empty()) GTEST_SKIP() << "no test X server (VORLIX_TEST_DISPLAY is unset)";
  }
  // The command that plays `show` on X11, bounded by `seconds`.
  std::string onX(const std::string& show, int seconds) const {
    return "env -u VORLIX_SCREEN -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 DISPLAY=" + Quote(display_) +
           " TMPDIR=" + Quote(temp().path()) + " timeout " + std::to_string(seconds) + " " + Quote(show);
  }
  std::string display_;
};

TEST_F(PlayerDesktop, AShortShowWithMusicPlaysToItsEnd) {
  const std::string show = Make(ShortShowWithMusic());
  const auto start = std::chrono::steady_clock::now();
  const RunResult run = RunCommand(onX(show, 30));
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out, "before\n");
  EXPECT_GE(seconds, 1.5) << "three pictures half a second each, on the desktop's clock";
  EXPECT_LT(seconds, 20.0);
}

// Launchers that start a program with its standard descriptors closed: the
// X connection would take descriptor 2, and the sound library's complaint
// about a missing card (GStreamer loads it for the music) would be written
// into the connection; the show then waits for ever. It must play to its
// end as from a terminal.
TEST_F(PlayerDesktop, AShowStartedWithItsStandardStreamsClosedPlaysToItsEnd) {
  const std::string show = Make(ShortShowWithMusic());
  const RunResult run = RunCommand("{ " + onX(show, 60) + " <&- >&- 2>&-; }");
  EXPECT_EQ(run.exitCode, 1) << (run.exitCode == 124 ? "the show never ended" : run.err);
}

// The music file while a show runs and after it has been ended from
// outside: during the show it is in a folder of the run's own inside the
// temporary folder, holding the stored bytes; a termination signal (SIGTERM
// as from a session's end or kill, SIGINT as from Ctrl+C, SIGHUP as from a
// closed terminal) or the window destroyed behind the program's back ends
// the show the normal way, exit 1, and the temporary folder holds nothing
// afterwards. The script's own exit codes above 5 say which wait ran out.
TEST_F(PlayerDesktop, EndedFromOutsideAShowLeavesNothingInTheTemporaryFolder) {
  ShowSpec spec;
  spec.windowMode = 2;  // framed, so the desktop's own window stays usable
  spec.pictures = NumberedPictures(2, 320, 240);
  spec.musicName = "tune.wav";
  spec.music = ToneWav(0.2, 440);
  const std::string show = Make(spec);
  const std::string expected = Path("tune.expected");
  WriteBytes(expected, spec.music);
  const std::string x = "DISPLAY=" + Quote(display_) + " ";
  // A desktop session always has a runtime folder; without one the sound
  // library makes its own inside the temporary folder, which is not the
  // player's to remove.
  const std::string runtime = Path("runtime");
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const struct Case {
    const char* what;
    std::string end;  // shell commands with $pid and $w
  } cases[] = {
      {"SIGTERM", "kill -TERM $pid"},
      {"SIGINT", "kill -INT $pid"},
      {"SIGHUP", "kill -HUP $pid"},
      {"the window destroyed", x + "xdotool windowclose $w"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = temp() / Numbered("ended", ++number);
    std::filesystem::create_directory(folder);
    const std::string script =
        "set -m; env -u VORLIX_SCREEN -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + x + "XDG_RUNTIME_DIR=" +
        Quote(runtime) + " TMPDIR=" + Quote(folder) + " " +
        Quote(show) + " & pid=$!; f=; for i in $(seq 600); do f=$(ls " + Quote(folder) +
        "/vorlix-*/tune.wav 2>/dev/null | head -1); [ -n \"$f\" ] && break; sleep 0.05; done; "
        "[ -n \"$f\" ] || { kill -9 $pid; exit 9; }; cmp -s \"$f\" " + Quote(expected) +
        " || { kill -9 $pid; exit 8; }; w=; for i in $(seq 600); do w=$(" + x +
        "xdotool search --classname '^show$' 2>/dev/null | head -1); [ -n \"$w\" ] && break; sleep 0.05; done; "
        "[ -n \"$w\" ] || { kill -9 $pid; exit 7; }; sleep 0.3; " + c.end +
        "; for i in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done; "
        "kill -0 $pid 2>/dev/null && { kill -9 $pid; exit 6; }; wait $pid";
    const RunResult run = RunCommand("bash -c " + Quote(script));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{});
  }
}

// xdotool windowclose destroys the window behind the program's back: the
// show ends as when its window is closed, exit 1,
// and nothing of Xlib's fatal error handler; framed or full screen, on the
// bare server and under openbox (which unmaps the window first).
TEST_F(PlayerDesktop, AWindowDestroyedFromOutsideEndsTheShowNormally) {
  vorlix::test::PrivateDesktop managed;
  const std::string served = display_;
  for (const std::string& display : {served, managed.display()}) {
    if (display.empty()) continue;
    for (int32_t windowMode : {0, 2}) {  // full screen, a framed window of windowWidth x windowHeight
      SCOPED_TRACE("DISPLAY=" + display + (windowMode ? ", framed" : ", full screen"));
      display_ = display;
      ShowSpec spec;
      spec.windowMode = windowMode;
      spec.pictures = NumberedPictures(2, 320, 240);
      spec.musicName = "tune.wav";
      spec.music = ToneWav(0.2, 440);
      const std::string show = Make(spec);
      const std::string x = "DISPLAY=" + Quote(display) + " ";
      const std::string script = onX(show, 30) + " & pid=$!; w=; for i in $(seq 200); do w=$(" + x +
                                 "xdotool search --classname '^show$' 2>/dev/null | head -1); [ -n \"$w\" ] && break; "
                                 "sleep 0.05; done; [ -n \"$w\" ] || { kill $pid; exit 9; }; sleep 0.3; " +
                                 x + "xdotool windowclose $w; wait $pid";
      const RunResult run = RunCommand("bash -c " + Quote(script));
      ASSERT_NE(run.exitCode, 9) << "the show's window never appeared";
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_EQ(run.err.find("X Error"), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("BadWindow"), std::string::npos) << run.err;
    }
  }
  display_ = served;
}

// The client area on the desktop: the one colour the picture and the
// background share, or an empty box.
Box ClientOnScreen(XProbe& probe, uint32_t rgb) {
  Image shown;
  shown.width = probe.width(), shown.height = probe.height();
  std::vector<uint32_t> pixels(size_t(shown.width) * size_t(shown.height));
  if (!probe.capture(0, 0, shown.width, shown.height, pixels.data())) return Box{};
  for (uint32_t p : pixels) shown.rgb.insert(shown.rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  return FindColour(shown, rgb);
}

// Polls the desktop for up to 15 s until the client area satisfies `done`.
template <typename Done>
bool WaitForClient(XProbe& probe, Box& client, Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  do {
    client = ClientOnScreen(probe, 0x0000FF);
    if (done(client)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

std::string Describe(const Box& b) {
  return std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.width()) + "x" +
         std::to_string(b.height());
}

// Under a window manager (openbox), as on the virtual screen and under Wine:
// a fixed window size is kept for a picture larger than the screen, and a
// window fitted to such a picture takes its shape and leaves room for the
// frame on every side, whether it is the first picture (the window manager
// is asked for the frame before the window is shown) or comes after a
// smaller one.
TEST_F(PlayerDesktop, AWindowUnderAWindowManagerKeepsItsSizeAndItsFrameOnTheScreen) {
  vorlix::test::PrivateDesktop managed(vorlix::test::DesktopKind{true, {"1024x768x24"}});
  if (managed.display().empty()) GTEST_SKIP() << managed.why();
  XProbe probe(managed.display());
  ASSERT_TRUE(probe.ok());
  const std::string served = display_;
  display_ = managed.display();
  // A window fitted to the large picture, not one on its way there.
  auto fitted = [](const Box& b) {
    return b.width() > 320 && b.left > 0 && b.top > 0 && b.right < 1024 && b.bottom < 768 &&
           std::abs(b.width() * 3 - b.height() * 4) <= 8;
  };
  struct Case {
    const char* what;
    int32_t windowMode;
    bool smallFirst;
  } const cases[] = {
      {"a fixed size of 960x600", 2, false},
      {"fitted to each picture, the large one first", 1, false},
      {"fitted to each picture, a small one first", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowSpec spec;
    spec.windowMode = c.windowMode;
    spec.windowWidth = 960;
    spec.windowHeight = 600;
    spec.background = 0x00FF0000;  // blue, as the pictures
    if (c.smallFirst) spec.pictures.push_back({"small", "", SolidJpeg(320, 240, 0x0000FF)});
    spec.pictures.push_back({"large", "", SolidJpeg(1600, 1200, 0x0000FF)});
    const std::string show = Make(spec);
    RunResult run{-1, "", ""};
    std::thread player([&] { run = RunCommand(onX(show, 30)); });
    Box client;
    if (c.windowMode == 2) {
      EXPECT_TRUE(WaitForClient(probe, client, [](const Box& b) { return b.width() == 960 && b.height() == 600; }))
          << "the client area at " << Describe(client);
    } else {
      if (c.smallFirst) {
        EXPECT_TRUE(WaitForClient(probe, client, [](const Box& b) { return b.width() == 320 && b.height() == 240; }))
            << Describe(client);
        XdoTool("key --clearmodifiers Right", managed.display());
      }
      EXPECT_TRUE(WaitForClient(probe, client, fitted))
          << "the client area at " << Describe(client) << ", not inside the screen in the picture's shape";
    }
    XdoTool("key --clearmodifiers Escape", managed.display());
    player.join();
    EXPECT_EQ(run.exitCode, 1) << run.err;
  }
  display_ = served;
}

class PlayerOnWayland : public PlayerDesktop {
 protected:
  // Sanitizer builds check the player for memory errors here but not for
  // leaks: the Wayland and EGL modules SDL loads and unloads leave blocks
  // whose origin cannot be told once they are unloaded.
  std::string onWayland(const Weston& weston, const std::string& show, const std::string& more = "") const {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer = "ASAN_OPTIONS=" + Quote(std::string(asan ? asan : "") + ":detect_leaks=0") + " ";
    return "env -u VORLIX_SCREEN -u DISPLAY SDL_VIDEODRIVER=wayland " + sanitizer + weston.environment() + " " + more +
           " TMPDIR=" + Quote(temp().path()) + " timeout 30 " + Quote(show);
  }
};

// The nested compositor's output is a window at the test server's corner:
// the full-screen show must come out there exactly as the virtual screen's
// snapshot of the same show, and Escape typed into it ends the show.
TEST_F(PlayerOnWayland, FullScreenShowLooksAsOnTheVirtualScreen) {
  XProbe probe(display_);
  ASSERT_TRUE(probe.ok());
  const int width = 640, height = 480;
  Weston weston(Weston::Kind::nestedOnX, display_, width, height);
  if (!weston.ready()) GTEST_SKIP() << weston.why();
  ShowSpec spec;
  spec.pictures = NumberedPictures(2, 320, 240);
  spec.pictures[0].caption = "On Wayland";
  spec.flags |= SHOW_CAPTION;
  const std::string show = Make(spec);

  const std::string snapshot = Path("virtual.png");
  ShowRun virt = Play(show, SnapshotAt(3000, snapshot) + "3100 key Escape\n",
                      "virtual:" + std::to_string(width) + "x" + std::to_string(height) + "x32");
  ASSERT_EQ(virt.exitCode, 1) << virt.err;
  Image expected;
  ASSERT_TRUE(ReadPng(snapshot, expected));

  RunResult run{-1, "", ""};
  std::thread player([&] { run = RunCommand(onWayland(weston, show)); });
  // The compositor draws its pointer over the show until the show hides it
  // (two seconds without movement): the screens agree from then on.
  std::vector<uint32_t> shown(size_t(width) * size_t(height));
  size_t differing = shown.size();
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (differing != 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    probe.capture(0, 0, width, height, shown.data());
    differing = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) differing += shown[size_t(y) * size_t(width) + size_t(x)] != expected.at(x, y);
  }
  EXPECT_EQ(differing, 0u) << "the Wayland show differs from the virtual snapshot";
  XdoTool("mousemove 20 20 key Escape", display_);
  player.join();
  EXPECT_EQ(run.exitCode, 1) << run.err;
}

TEST_F(PlayerOnWayland, ADesktopThatCannotShowThePixelsEndsTheShowWithALine) {
  Weston weston(Weston::Kind::nestedOnX, display_, 320, 240);
  if (!weston.ready()) GTEST_SKIP() << weston.why();
  ShowSpec spec;
  spec.pictures = NumberedPictures(2, 64, 48);
  // SDL's framebuffer without a texture: none at all on Wayland.
  const RunResult run = RunCommand(onWayland(weston, Make(spec), "SDL_FRAMEBUFFER_ACCELERATION=0"));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("vorlix: cannot show the window's pixels on this desktop (wayland"), std::string::npos)
      << run.err;
}

TEST_F(PlayerOnWayland, ACompositorWithoutASeatIsRefusedWithALine) {
  Weston weston(Weston::Kind::headless, display_, 320, 240);
  if (!weston.ready()) GTEST_SKIP() << weston.why();
  ShowSpec spec;
  spec.pictures = NumberedPictures(2, 64, 48);
  const RunResult run = RunCommand(onWayland(weston, Make(spec)));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("offers no seat"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("SlideCreate() failed"), std::string::npos) << run.err;
}

}  // namespace
