// The player on the real desktop screen, under the test X server: a short
// show with music plays itself to its end on its own clock and exits with
// 1. Skips without VORLIX_TEST_DISPLAY.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "show_fixture.h"

namespace {

class PlayerDesktop : public ::testing::Test, public ShowFixture {};

TEST_F(PlayerDesktop, AShortShowWithMusicPlaysToItsEnd) {
  const char* display = std::getenv("VORLIX_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no test X server (VORLIX_TEST_DISPLAY is unset)";
  ShowSpec spec;
  spec.flags |= SHOW_AUTO_ADVANCE;
  spec.delay = 0.5f;
  spec.pictures = NumberedPictures(3, 320, 240);
  spec.musicName = "tune.wav";
  spec.music = ToneWav();
  const std::string show = Make(spec);
  const auto start = std::chrono::steady_clock::now();
  const RunResult run = RunCommand("env -u VORLIX_SCREEN -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 DISPLAY=" +
                                   Quote(display) + " TMPDIR=" + Quote(temp().path()) + " timeout 30 " + Quote(show));
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out, "before\n");
  EXPECT_GE(seconds, 1.5) << "three pictures half a second each, on the desktop's clock";
  EXPECT_LT(seconds, 20.0);
}

}  // namespace
