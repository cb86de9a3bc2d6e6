// Our platform layer against Wine's: the same small Win32 programs, built
// against our platform and against Windows, write what they drew and the
// messages they received; the two records must agree. Where the two are
// allowed to differ (a stretch's choice of source pixels, the display's
// reported depth, glyph rasterisation) the test holds the part that must
// still agree: which pixels were covered, the screen size, extents within
// a pixel or two.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "wine_fixture.h"

namespace {

struct Records {
  std::map<std::string, std::vector<long>> values;
  struct Pixels {
    int width = 0, height = 0;
    std::string hex;
    std::string at(int i) const { return hex.substr(size_t(i) * 6, 6); }
  };
  std::map<std::string, Pixels> pixels;
  std::vector<std::string> sequence;  // "step", "message" and "paint" lines in order
};

Records Parse(const Bytes& bytes) {
  Records records;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // written as a text file on Windows
    std::istringstream fields(line);
    std::string kind, name;
    fields >> kind >> name;
    if (kind == "value") {
      long v;
      while (fields >> v) records.values[name].push_back(v);
    } else if (kind == "pixels") {
      Records::Pixels& p = records.pixels[name];
      fields >> p.width >> p.height >> p.hex;
    } else {
      records.sequence.push_back(line);
    }
  }
  return records;
}

class PlatformAgainstWine : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = WineUnavailable();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  // Runs probe `name` both ways; false when either run failed.
  bool RunBoth(const std::string& name) {
    const std::string ours = dir_ / "ours.txt", theirs = dir_ / "wine.txt";
    std::string command = "VORLIX_SCREEN=virtual:1024x768x24 timeout 60 ";
    command += Quote(std::string(VORLIX_LINUX_PROBES) + "/" + name);
    command.append(" ").append(Quote(ours));
    const RunResult linux = RunCommand(command);
    EXPECT_EQ(linux.exitCode, 0) << linux.err;
    // Wine's Z: drive is the Linux root.
    const RunResult wine = RunWine(WindowsProgram(name + ".exe"), {"Z:" + theirs});
    EXPECT_EQ(wine.exitCode, 0) << wine.err;
    ours_ = Parse(ReadBytes(ours));
    wine_ = Parse(ReadBytes(theirs));
    return linux.exitCode == 0 && wine.exitCode == 0;
  }
  ScratchDir dir_;
  Records ours_, wine_;
};

constexpr char BACKGROUND[] = "0A141E";  // what the probe clears its target to

TEST_F(PlatformAgainstWine, DrawingGivesTheSamePixels) {
  ASSERT_TRUE(RunBoth("vorlix-gdi-probe"));
  // Stretches whose source pixels the two systems choose differently: which
  // pixels they cover must still agree.
  const std::set<std::string> sampledApart = {
      "stretch-coloroncolor-reduce", "stretch-coloroncolor-uneven", "stretch-halftone-enlarge",
      "stretch-halftone-reduce",     "stretch-halftone-part",       "stretch-halftone-uneven"};
  ASSERT_EQ(ours_.pixels.size(), wine_.pixels.size());
  for (const auto& [name, ours] : ours_.pixels) {
    const Records::Pixels& wine = wine_.pixels[name];
    ASSERT_EQ(ours.hex.size(), wine.hex.size()) << name;
    const bool coverageOnly = sampledApart.count(name) > 0;
    int differ = 0, first = -1;
    for (int i = 0; i < ours.width * ours.height; ++i) {
      const bool same = coverageOnly ? (ours.at(i) == BACKGROUND) == (wine.at(i) == BACKGROUND)
                                     : ours.at(i) == wine.at(i);
      if (!same && differ++ == 0) first = i;
    }
    EXPECT_EQ(differ, 0) << name << ": first at (" << first % ours.width << ", " << first / ours.width << "), ours "
                         << (first >= 0 ? ours.at(first) : "") << ", Wine " << (first >= 0 ? wine.at(first) : "");
  }
}

TEST_F(PlatformAgainstWine, PalettesAndTextExtentsAgree) {
  ASSERT_TRUE(RunBoth("vorlix-gdi-probe"));
  ASSERT_EQ(ours_.values.size(), wine_.values.size());
  for (const auto& [name, ours] : ours_.values) {
    const std::vector<long>& wine = wine_.values[name];
    ASSERT_EQ(ours.size(), wine.size()) << name;
    for (size_t i = 0; i < ours.size(); ++i) {
      // Wine reports the 32 bits an X server of depth 24 stores a pixel in;
      // the virtual screen was asked for 24.
      if (name == "screen-caps" && i == 0) continue;
      // Glyphs are rasterised by each system its own way.
      const long slack = name.rfind("text-extent-", 0) == 0 ? 2 : 0;
      EXPECT_NEAR(ours[i], wine[i], slack) << name << " field " << i;
    }
  }
}

TEST_F(PlatformAgainstWine, WindowMessagesComeInTheSameOrder) {
  ASSERT_TRUE(RunBoth("vorlix-window-probe"));
  EXPECT_EQ(ours_.values, wine_.values);
  const size_t n = std::max(ours_.sequence.size(), wine_.sequence.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string ours = i < ours_.sequence.size() ? ours_.sequence[i] : "(nothing)";
    const std::string wine = i < wine_.sequence.size() ? wine_.sequence[i] : "(nothing)";
    ASSERT_EQ(ours, wine) << "at line " << i << " of the recorded sequence";
  }
}

// The centre of the ink of each text line in the demo's bottom panel: the
// panel is split in three, each line drawn centred in its third.
struct InkCentre {
  bool found = false;
  int x = 0, y = 0;
};
std::vector<InkCentre> PanelInk(const Image& image, int panelTop) {
  const uint32_t panel = image.at(0, image.height - 1);
  const int line = (image.height - panelTop) / 3;
  std::vector<InkCentre> centres(3);
  for (int i = 0; i < 3; ++i) {
    Rect ink{image.width, image.height, -1, -1};
    for (int y = panelTop + i * line; y < panelTop + (i + 1) * line; ++y)
      for (int x = 0; x < image.width; ++x)
        if (image.at(x, y) != panel) {
          ink.left = std::min(ink.left, x), ink.top = std::min(ink.top, y);
          ink.right = std::max(ink.right, x), ink.bottom = std::max(ink.bottom, y);
        }
    if (ink.right >= 0) centres[size_t(i)] = {true, (ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2};
  }
  return centres;
}

// The platform demo full screen: colour bars and grey ramp the same to the
// pixel; its three lines of text in the default font, which each system
// draws in a face of its own, centred in the same places.
TEST_F(PlatformAgainstWine, TheDemoDrawsTheSamePattern) {
  const std::string script = "100 snapshot " + (dir_ / "demo.png") + "\n200 key Escape\n";
  WriteBytes(dir_ / "script", Bytes(script.begin(), script.end()));
  std::string command = "VORLIX_SCREEN=virtual:1024x768x24 VORLIX_SCRIPT=";
  command += Quote(dir_ / "script");
  command.append(" timeout 60 ").append(Quote(VORLIX_LINUX_DEMO)).append(" --fullscreen");
  const RunResult linux = RunCommand(command);
  ASSERT_EQ(linux.exitCode, 0) << linux.err;
  Image ours;
  ASSERT_TRUE(ReadPng(dir_ / "demo.png", ours));
  const int panelTop = ours.height * 75 / 100;
  const std::vector<Rect> panel = {Rect{0, panelTop, ours.width, ours.height}};

  WineProcess demo;
  ASSERT_TRUE(demo.Start(WindowsProgram("vorlix-demo.exe"), {"--fullscreen", "--seconds", "20"}, dir_.path()));
  Image wine;
  const bool same = WaitForScreen(20, wine, [&](const Image& s) { return DifferentPixels(s, ours, panel) == 0; });
  EXPECT_TRUE(same) << DifferentPixels(wine, ours, panel) << " pixels of the bars and ramp differ";
  const std::vector<InkCentre> ourInk = PanelInk(ours, panelTop), wineInk = PanelInk(wine, panelTop);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(ourInk[i].found && wineInk[i].found) << "line " << i;
    EXPECT_NEAR(ourInk[i].x, wineInk[i].x, 3) << "line " << i;
    EXPECT_NEAR(ourInk[i].y, wineInk[i].y, 3) << "line " << i;
  }
  EXPECT_EQ(RunCommand("timeout 10 xdotool key Escape").exitCode, 0);
  EXPECT_EQ(demo.Wait(20), 0) << demo.Err();
}

}  // namespace
