// vorlix-view on the real desktop screen, under the test X server: the
// full-screen pop-up shows the picture centred on its background, and Escape
// ends it. The screen is read with xwd and keys are sent with xdotool, as a
// person at that server would see and type. Skips without VORLIX_TEST_DISPLAY.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/jpeg_fixture.h"
#include "tests/support/xwd_screenshot.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

void WriteSolidJpeg(const fs::path& path, int width, int height, const unsigned char rgb[3]) {
  JpegEncodeOptions best;
  best.quality = 100;
  ASSERT_TRUE(WriteJpegFile(path.c_str(), EncodeUniformJpeg(width, height, {rgb[0], rgb[1], rgb[2]}, best)));
}

bool Near(uint32_t pixel, uint32_t colour) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 3) return false;
  return true;
}

TEST(VorlixViewDesktop, FullScreenPictureCentredAndEscapeQuits) {
  const char* display = std::getenv("VORLIX_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no test X server (VORLIX_TEST_DISPLAY is unset)";
  if (std::system("command -v xwd >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "xwd or xdotool missing";
  const fs::path dir = fs::temp_directory_path() / ("vorlix-view-desktop-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const unsigned char red[3] = {255, 0, 0};
  WriteSolidJpeg(dir / "red.jpg", 320, 240, red);

  setenv("DISPLAY", display, 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  unsetenv("VORLIX_SCREEN");
  unsetenv("WAYLAND_DISPLAY");
  const std::string picture = (dir / "red.jpg").string();
  const char* argv[] = {VORLIX_VIEW_TOOL, "--fullscreen", "--fit", "2", "--background", "006633", picture.c_str(),
                        nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, VORLIX_VIEW_TOOL, nullptr, nullptr, const_cast<char**>(argv), environ), 0);

  // Waits for the picture to appear in the middle of the screen.
  Image shot;
  bool shown = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!shown && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shown = CaptureRoot(display, shot) && Near(shot.at(shot.width / 2, shot.height / 2), 0xFF0000);
  }
  EXPECT_TRUE(shown);
  if (shown) {
    const int left = (shot.width - 320) / 2, top = (shot.height - 240) / 2;
    EXPECT_TRUE(Near(shot.at(left, top), 0xFF0000));
    EXPECT_TRUE(Near(shot.at(left + 319, top + 239), 0xFF0000));
    EXPECT_EQ(shot.at(left - 1, top), 0x006633u);
    EXPECT_EQ(shot.at(left, top - 1), 0x006633u);
    EXPECT_EQ(shot.at(0, 0), 0x006633u);
    EXPECT_EQ(shot.at(shot.width - 1, shot.height - 1), 0x006633u);
  }

  EXPECT_EQ(std::system("xdotool key Escape >/dev/null 2>&1"), 0);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 50 && !ended; ++i) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(ended) << "Escape did not end vorlix-view";
  EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  fs::remove_all(dir);
}

}  // namespace
