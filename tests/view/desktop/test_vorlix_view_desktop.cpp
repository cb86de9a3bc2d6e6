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
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/jpeg_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The root window as xwd writes it: a big-endian header of 25 words, the
// window name, the colour map, then the pixels. Only the direct-colour
// formats an X server of 24 or 32 bits uses are read.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB
  uint32_t at(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

uint32_t BigEndian(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

int MaskShift(uint32_t mask) {
  int shift = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++shift;
  return shift;
}

bool ReadXwd(const std::string& bytes, Screenshot& shot) {
  if (bytes.size() < 100) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  auto word = [&](int i) { return BigEndian(b + 4 * i); };
  const uint32_t headerSize = word(0), width = word(4), height = word(5), byteOrder = word(7);
  const uint32_t bitsPerPixel = word(11), bytesPerLine = word(12), ncolours = word(19);
  const uint32_t masks[3] = {word(14), word(15), word(16)};  // red, green, blue
  if (bitsPerPixel != 32 || width == 0 || height == 0) return false;
  const size_t start = size_t(headerSize) + size_t(ncolours) * 12;
  if (bytes.size() < start + size_t(bytesPerLine) * height) return false;
  shot.width = int(width);
  shot.height = int(height);
  shot.rgb.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = b + start + size_t(y) * bytesPerLine + 4 * x;
      const uint32_t v = byteOrder ? BigEndian(p) : uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
      uint32_t out = 0;
      for (int c = 0; c < 3; ++c) out |= ((v & masks[c]) >> MaskShift(masks[c]) & 0xFF) << (16 - 8 * c);
      shot.rgb[size_t(y) * width + x] = out;
    }
  return true;
}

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

std::string Capture(const std::string& display, const fs::path& file) {
  const std::string command = "xwd -root -silent -display " + display + " > " + file.string() + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
  Screenshot shot;
  bool shown = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!shown && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shown = ReadXwd(Capture(display, dir / "root.xwd"), shot) && Near(shot.at(shot.width / 2, shot.height / 2), 0xFF0000);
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
