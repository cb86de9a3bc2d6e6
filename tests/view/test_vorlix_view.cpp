// vorlix-view run as a user runs it, put on the virtual screen from outside
// and driven by a script; its PNG snapshots are read back and checked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/jpeg_fixture.h"
#include "tests/support/png_snapshot.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

// A JPEG at quality 100, each pixel's red, green and blue from `colour`.
template <class Colour>
void WriteJpegOf(const fs::path& path, int width, int height, Colour colour) {
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) colour(x, y, &rgb[(size_t(y) * width + x) * 3]);
  JpegEncodeOptions best;
  best.quality = 100;
  ASSERT_TRUE(WriteJpegFile(path.c_str(), EncodeJpeg(rgb.data(), width, height, 3, best)));
}

void WriteJpeg(const fs::path& path, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  WriteJpegOf(path, width, height, [=](int, int, uint8_t* rgb) { rgb[0] = r, rgb[1] = g, rgb[2] = b; });
}

class VorlixView : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = fs::temp_directory_path() / ("vorlix-view-test-" + std::to_string(::getpid()) + "-" + name);
    fs::create_directories(dir);
    WriteJpeg(dir / "red.jpg", 320, 240, 255, 0, 0);
    WriteJpeg(dir / "blue.jpg", 200, 100, 0, 0, 255);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the tool on a 640 x 480 screen of the test's depth with a script;
  // returns its exit code.
  int Run(const std::string& arguments, const std::string& script) {
    std::ofstream(dir / "script.txt") << script;
    const std::string command = "VORLIX_SCREEN=virtual:640x480x" + std::to_string(GetParam()) +
                                " VORLIX_SCRIPT=" + (dir / "script.txt").string() + " " VORLIX_VIEW_TOOL " " +
                                arguments + " > " + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Output() const {
    std::ifstream log(dir / "out.txt");
    return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  }
  Image Snapshot(const char* name) {
    Image image;
    EXPECT_TRUE(ReadPng(dir / name, image)) << name;
    return image;
  }
  std::string Picture(const char* name) { return (dir / name).string(); }

  fs::path dir;
};

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBackground = 0x006633;

// JPEG keeps flat colours within a step or two.
bool Near(uint32_t pixel, uint32_t colour) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 3) return false;
  return true;
}

TEST_P(VorlixView, PictureCentredWithBackgroundAroundAndCaptionDrawn) {
  const std::string args = "--fullscreen --fit 2 --background 006633 --caption Vorlix --font 'DejaVu Sans' "
                           "--font-height -24 --position 7 " + Picture("red.jpg") + " " + Picture("blue.jpg");
  ASSERT_EQ(Run(args, "100 snapshot " + (dir / "a.png").string() + "\n200 key Right\n300 snapshot " +
                          (dir / "b.png").string() + "\n400 key Escape\n"),
            0);
  const Image a = Snapshot("a.png");
  ASSERT_EQ(a.width, 640);
  EXPECT_TRUE(Near(a.at(320, 240), kRed));
  EXPECT_TRUE(Near(a.at(160, 120), kRed));  // 320 x 240 centred: (160, 120) to (480, 360)
  EXPECT_TRUE(Near(a.at(479, 359), kRed));
  EXPECT_EQ(a.at(159, 240), kBackground);
  EXPECT_EQ(a.at(480, 240), kBackground);
  EXPECT_EQ(a.at(320, 119), kBackground);
  EXPECT_EQ(a.at(0, 0), kBackground);
  // The caption, white, bottom centre: some of its pixels are pure white.
  int white = 0;
  for (int y = 440; y < 480; ++y)
    for (int x = 220; x < 420; ++x) white += a.at(x, y) == 0xFFFFFF;
  EXPECT_GT(white, 20);
  EXPECT_EQ(a.at(10, 470), kBackground);  // nothing outside the caption's extent

  const Image b = Snapshot("b.png");
  EXPECT_TRUE(Near(b.at(320, 240), kBlue));
  EXPECT_TRUE(Near(b.at(220, 190), kBlue));  // 200 x 100 centred: (220, 190) to (420, 290)
  EXPECT_EQ(b.at(219, 240), kBackground);
  EXPECT_EQ(b.at(320, 170), kBackground);
}

TEST_P(VorlixView, FramePathShowsTheSame) {
  ASSERT_EQ(Run("--fullscreen --fit 2 --frame --background 006633 " + Picture("red.jpg"),
                "100 snapshot " + (dir / "a.png").string() + "\n200 key Escape\n"),
            0);
  const Image a = Snapshot("a.png");
  EXPECT_TRUE(Near(a.at(320, 240), kRed));
  EXPECT_TRUE(Near(a.at(160, 120), kRed));
  EXPECT_EQ(a.at(159, 240), kBackground);
  EXPECT_EQ(a.at(320, 360), kBackground);
}

TEST_P(VorlixView, FitWindowFillsTheScreen) {
  ASSERT_EQ(Run("--fullscreen " + Picture("red.jpg"), "100 snapshot " + (dir / "a.png").string() + "\n200 key Escape\n"),
            0);
  const Image a = Snapshot("a.png");
  EXPECT_TRUE(Near(a.at(0, 0), kRed));
  EXPECT_TRUE(Near(a.at(639, 479), kRed));
}

// In the zoom mode the scroll bars work: a click on the vertical bar's down
// arrow moves the picture up by one line step.
TEST_P(VorlixView, ScrollBarsWorkInTheZoomMode) {
  WriteJpegOf(dir / "bands.jpg", 1000, 900, [](int x, int y, uint8_t* rgb) {
    rgb[0] = uint8_t((y / 16) % 2 ? 255 : 0);
    rgb[1] = uint8_t(y * 255 / 900);
    rgb[2] = uint8_t(x * 255 / 1000);
  });
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  const std::string arrow = std::to_string(640 - bar / 2) + " " + std::to_string(480 - bar - bar / 2);
  ASSERT_EQ(Run("--fullscreen --fit 0 " + Picture("bands.jpg"),
                "100 snapshot " + (dir / "a.png").string() + "\n200 click left " + arrow + "\n300 snapshot " +
                    (dir / "b.png").string() + "\n400 key Escape\n"),
            0);
  const Image a = Snapshot("a.png"), b = Snapshot("b.png");
  int moved = 0;
  for (int y = 0; y + 10 < 480 - bar; ++y) moved += b.at(200, y) == a.at(200, y + 10);
  EXPECT_EQ(moved, 480 - bar - 10);
  EXPECT_NE(b.at(200, 8), a.at(200, 8));  // row 8 shows picture row 18, in the next band
}

// The pure white pixels of the caption, in a box.
struct WhiteBox {
  int left = 1 << 20, top = 1 << 20, right = 0, bottom = 0;
};
WhiteBox FindWhite(const Image& image) {
  WhiteBox box;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y) == 0xFFFFFF) {
        box.left = std::min(box.left, x), box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

// A bottom-right caption sits at the corner of what can be seen: inside the
// scroll bars of the zoom mode, exactly where it sits without them less the
// bars' thickness.
TEST_P(VorlixView, ABottomRightCaptionStaysInsideTheScrollBars) {
  WriteJpeg(dir / "large.jpg", 1000, 900, 0, 0x66, 0x33);
  const std::string caption = "--background 006633 --caption Vorlix --font 'DejaVu Sans' --font-height -24 --position 8 ";
  ASSERT_EQ(Run("--fullscreen --fit 2 " + caption + Picture("blue.jpg"),
                "100 snapshot " + (dir / "plain.png").string() + "\n200 key Escape\n"),
            0);
  ASSERT_EQ(Run("--fullscreen --fit 0 " + caption + Picture("large.jpg"),
                "100 snapshot " + (dir / "bars.png").string() + "\n200 key Escape\n"),
            0);
  const WhiteBox plain = FindWhite(Snapshot("plain.png")), bars = FindWhite(Snapshot("bars.png"));
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  ASSERT_GT(plain.right - plain.left, 30);
  EXPECT_GT(plain.right, 640 - 10) << "at the corner of the screen without bars";
  EXPECT_EQ(bars.left, plain.left - bar);
  EXPECT_EQ(bars.right, plain.right - bar);
  EXPECT_EQ(bars.top, plain.top - GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(bars.bottom, plain.bottom - GetSystemMetrics(SM_CYHSCROLL));
}

TEST_P(VorlixView, UsageErrorsAndUnreadablePictures) {
  EXPECT_EQ(Run("", ""), 2);
  EXPECT_EQ(Run("--fit 7 " + Picture("red.jpg"), ""), 2);
  EXPECT_EQ(Run("--background red " + Picture("red.jpg"), ""), 2);
  EXPECT_EQ(Run("--frobnicate " + Picture("red.jpg"), ""), 2);
  EXPECT_NE(Output().find("unknown option --frobnicate"), std::string::npos) << Output();
  std::ofstream(dir / "not.jpg") << "not a picture";
  EXPECT_EQ(Run(Picture("not.jpg"), ""), 1) << "nothing to show is a failure";
  EXPECT_NE(Output().find("none of the pictures can be shown"), std::string::npos) << Output();
  // It starts at the first picture that shows; stepping onto the unreadable one shows the background.
  ASSERT_EQ(Run("--fullscreen --background 006633 " + Picture("not.jpg") + " " + Picture("red.jpg"),
                "100 snapshot " + (dir / "b.png").string() + "\n150 key Right\n200 snapshot " +
                    (dir / "a.png").string() + "\n300 key Escape\n"),
            0);
  EXPECT_NE(Snapshot("b.png").at(320, 240), kBackground);
  EXPECT_EQ(Snapshot("a.png").at(320, 240), kBackground);
  EXPECT_NE(Output().find("not.jpg"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Depths, VorlixView, ::testing::Values(8, 32),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "bit"; });

}  // namespace
