// The Windows player under Wine: a show packed for Windows plays full screen
// and shows, pixel for pixel, what the Linux player shows on a virtual
// screen of the same size and depth; keys change and end it; the music is
// written to a folder of the run's own in Windows' temporary folder and
// removed at the end; broken shows end silently.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/jpeg_fixture.h"
#include "wine_fixture.h"

namespace {

namespace fs = std::filesystem;

// Standard output is a text stream on Windows: the C runtime writes the
// player's "before\n" with a carriage return before the line feed.
constexpr char BEFORE[] = "before\r\n";

// Pictures with detail everywhere, so any moved, scaled or recoloured pixel
// shows: diagonal bands over a two-way gradient, a different one each.
Bytes DetailedJpeg(int width, int height, int seed) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
      p[0] = uint8_t(x * 255 / width);
      p[1] = uint8_t(y * 255 / height);
      p[2] = uint8_t(((x + y * seed) / (8 + seed)) % 2 ? 200 : 40 + 30 * seed);
    }
  return EncodeJpeg(rgb.data(), width, height, 3);
}

class WindowsPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = WineUnavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    pictures_ = {dir_ / "a.jpg", dir_ / "b.jpg", dir_ / "c.jpg"};
    // The first and last fill the screen; the middle one is centred on the
    // background, since small pictures are not enlarged in these shows.
    WriteBytes(pictures_[0], DetailedJpeg(1024, 768, 1));
    WriteBytes(pictures_[1], DetailedJpeg(600, 400, 2));
    WriteBytes(pictures_[2], DetailedJpeg(1024, 768, 3));
  }

  // The same show for `player` (the Windows or the Linux one).
  std::string Pack(const std::string& player, const std::string& name, const std::vector<std::string>& options) {
    std::string command = Quote(VORLIX_PACK_TOOL);
    command += " -q --no-auto-advance --no-transitions --no-fit-enlarge --no-hint --background '#336699' --player ";
    command += Quote(player);
    command += " -o ";
    command += Quote(dir_ / name);
    for (const std::string& option : options) command.append(" ").append(Quote(option));
    for (const std::string& picture : pictures_) command.append(" ").append(Quote(picture));
    const RunResult packed = RunCommand(command);
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    return dir_ / name;
  }

  // The Linux player's snapshots of the first two pictures on a virtual
  // screen like the test X server (1024x768, 24 bits).
  std::vector<Image> Reference(const std::vector<std::string>& options) {
    const std::string show = Pack(VORLIX_PLAYER, "show", options);
    WriteBytes(dir_ / "script", Bytes());
    const std::string script = "100 snapshot " + (dir_ / "first.png") + "\n200 key Right\n300 snapshot " +
                               (dir_ / "second.png") + "\n400 key Escape\n";
    WriteBytes(dir_ / "script", Bytes(script.begin(), script.end()));
    const RunResult run = RunCommand("VORLIX_SCREEN=virtual:1024x768x24 VORLIX_SCRIPT=" + Quote(dir_ / "script") +
                                     " TMPDIR=" + Quote(temp_.path()) + " " + Quote(show));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::vector<Image> shots(2);
    EXPECT_TRUE(ReadPng(dir_ / "first.png", shots[0]));
    EXPECT_TRUE(ReadPng(dir_ / "second.png", shots[1]));
    return shots;
  }

  ScratchDir dir_, temp_;
  std::vector<std::string> pictures_;
};

TEST_F(WindowsPlayer, ShowsWhatTheLinuxPlayerShowsAndFollowsTheKeys) {
  const std::vector<Image> reference = Reference({"--caption", "none"});
  const std::string show = Pack(WindowsProgram("vorlix.exe"), "show.exe", {"--caption", "none"});
  WineProcess player;
  ASSERT_TRUE(player.Start(show, {}, dir_.path()));
  Image shot;
  const bool first = WaitForScreen(30, shot, [&](const Image& s) { return DifferentPixels(s, reference[0]) == 0; });
  EXPECT_TRUE(first) << DifferentPixels(shot, reference[0]) << " pixels differ from the Linux player's first picture";

  ASSERT_EQ(RunCommand("timeout 10 xdotool key Right").exitCode, 0);
  const bool second = WaitForScreen(10, shot, [&](const Image& s) { return DifferentPixels(s, reference[1]) == 0; });
  EXPECT_TRUE(second) << DifferentPixels(shot, reference[1]) << " pixels differ from the Linux player's second picture";

  ASSERT_EQ(RunCommand("timeout 10 xdotool key Escape").exitCode, 0);
  EXPECT_EQ(player.Wait(20), 1) << player.Err();
  EXPECT_EQ(player.Out(), BEFORE);
}

// Pan and zoom on Windows: the first picture (the screen's own size) zooms
// in over its two seconds and comes to rest exactly where the Linux player's
// does.
TEST_F(WindowsPlayer, AZoomingPictureMovesAndEndsWhereTheLinuxPlayersDoes) {
  const std::vector<std::string> options = {"--caption", "none", "--motion", "zoom-in", "--delay", "2"};
  const std::string linuxShow = Pack(VORLIX_PLAYER, "show", options);
  const std::string script = "1 snapshot " + (dir_ / "start.png") + "\n2100 snapshot " + (dir_ / "end.png") +
                             "\n2200 key Escape\n";
  WriteBytes(dir_ / "script", Bytes(script.begin(), script.end()));
  const RunResult run = RunCommand("VORLIX_SCREEN=virtual:1024x768x24 VORLIX_SCRIPT=" + Quote(dir_ / "script") +
                                   " TMPDIR=" + Quote(temp_.path()) + " " + Quote(linuxShow));
  ASSERT_EQ(run.exitCode, 1) << run.err;
  Image start, end;
  ASSERT_TRUE(ReadPng(dir_ / "start.png", start));
  ASSERT_TRUE(ReadPng(dir_ / "end.png", end));
  ASSERT_GT(DifferentPixels(start, end), 1000) << "the Linux player's picture moved";

  const std::string show = Pack(WindowsProgram("vorlix.exe"), "show.exe", options);
  WineProcess player;
  ASSERT_TRUE(player.Start(show, {}, dir_.path()));
  Image shot;
  EXPECT_TRUE(WaitForScreen(30, shot, [&](const Image& s) { return DifferentPixels(s, end) == 0; }))
      << DifferentPixels(shot, end) << " pixels differ from where the Linux player's zoom ends";
  ASSERT_EQ(RunCommand("timeout 10 xdotool key Escape").exitCode, 0);
  EXPECT_EQ(player.Wait(20), 1) << player.Err();
}

// The caption's box may differ in size (each system rasterises the font its
// own way), but it sits at the same place and every pixel outside both boxes
// is the same.
TEST_F(WindowsPlayer, WithACaptionThePictureAroundItsBoxIsTheSame) {
  const std::vector<std::string> options = {"--caption", "name", "--show-captions", "--opaque",
                                            "--caption-background", "#00FF00", "--position", "bottom-centre",
                                            "--font", "DejaVu Sans", "--font-height", "-24"};
  const std::vector<Image> reference = Reference(options);
  const std::string show = Pack(WindowsProgram("vorlix.exe"), "show.exe", options);
  WineProcess player;
  ASSERT_TRUE(player.Start(show, {}, dir_.path()));
  auto greenBox = [](const Image& image) {
    Rect box{image.width, image.height, 0, 0};
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (image.at(x, y) == 0x00FF00) {
          box.left = std::min(box.left, x), box.top = std::min(box.top, y);
          box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
        }
    return box.right == 0 ? Rect{} : box;
  };
  const Rect linuxBox = greenBox(reference[0]);
  ASSERT_GT(linuxBox.right, 0) << "the Linux player drew no caption box";
  Image shot;
  Rect wineBox;
  const bool same = WaitForScreen(30, shot, [&](const Image& s) {
    wineBox = greenBox(s);
    return wineBox.right > 0 && DifferentPixels(s, reference[0], {linuxBox, wineBox}) == 0;
  });
  EXPECT_TRUE(same) << DifferentPixels(shot, reference[0], {linuxBox, wineBox}) << " pixels differ around the caption";
  // Centred near the bottom on both, of about the same size.
  EXPECT_NEAR(wineBox.left + wineBox.right, linuxBox.left + linuxBox.right, 4);
  EXPECT_NEAR(wineBox.bottom, linuxBox.bottom, 8);
  EXPECT_NEAR(wineBox.bottom - wineBox.top, linuxBox.bottom - linuxBox.top, 12);
  EXPECT_NEAR(wineBox.right - wineBox.left, linuxBox.right - linuxBox.left, 40);
  ASSERT_EQ(RunCommand("timeout 10 xdotool key Escape").exitCode, 0);
  EXPECT_EQ(player.Wait(20), 1) << player.Err();
}

// The run's own folders in the prefix's temporary folder.
std::vector<std::string> OwnMusicFolders() {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(WineTempFolder(), error))
    if (entry.path().filename().string().rfind("vorlix-", 0) == 0) found.push_back(entry.path());
  return found;
}

// While the show runs, the music is in a folder of the run's own inside
// Windows' temporary folder under its stored name; when it ends, file and
// folder are gone.
TEST_F(WindowsPlayer, WritesTheMusicIntoAFolderOfItsOwnAndRemovesItAtTheEnd) {
  ASSERT_FALSE(WineTempFolder().empty());
  for (const std::string& folder : OwnMusicFolders()) fs::remove_all(folder);
  fs::remove(WineTempFolder() + "/vorlix tune.wav");  // as earlier players left it
  Bytes tune(20000);
  for (size_t i = 0; i < tune.size(); ++i) tune[i] = uint8_t(i * 7);
  WriteBytes(dir_ / "vorlix tune.wav", tune);
  const std::string show = Pack(WindowsProgram("vorlix.exe"), "show.exe", {"--music", dir_ / "vorlix tune.wav"});
  WineProcess player;
  ASSERT_TRUE(player.Start(show, {}, dir_.path()));
  bool found = false;
  for (int i = 0; i < 300 && !found; ++i) {
    for (const std::string& folder : OwnMusicFolders())
      found = found || ReadBytes(folder + "/vorlix tune.wav") == tune;
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(found) << "no folder of the run's own held the music";
  // The first picture's corner is dark blue (0, 0, 70): the show is up and
  // takes keys.
  Image shot;
  EXPECT_TRUE(WaitForScreen(30, shot, [](const Image& s) {
    const uint32_t corner = s.width > 0 ? s.at(2, 2) : 0;
    return (corner >> 16) < 16 && (corner >> 8 & 0xFF) < 16 && std::abs(int(corner & 0xFF) - 70) < 16;
  }));
  ASSERT_EQ(RunCommand("timeout 10 xdotool key Escape").exitCode, 0);
  EXPECT_EQ(player.Wait(20), 1) << player.Err();
  EXPECT_EQ(player.Out(), BEFORE);
  EXPECT_EQ(OwnMusicFolders(), std::vector<std::string>{});
  std::error_code error;
  EXPECT_FALSE(fs::exists(WineTempFolder() + "/vorlix tune.wav", error));
}

// A show kept in a folder, or under a name, with letters outside the
// Western code page finds its own file all the same (the debug line comes
// only after the show has been read) and plays to its end.
TEST_F(WindowsPlayer, PlaysFromAFolderAndUnderANameInAnyScript) {
  const std::string longName = "\xCE\x94\xCE\xB9\xCE\xB1\xCF\x86\xCE\xAC\xCE\xBD\xCE\xB5\xCE\xB9\xCE\xB5\xCF\x82 " +
                               std::string(120, 'x') + " \xE3\x82\xB9\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x89.exe";
  const struct Case {
    const char* what;
    std::string folder, name;  // UTF-8
  } cases[] = {
      {"Japanese", "\xE5\x86\x99\xE7\x9C\x9F", "\xE3\x82\xB9\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x89.exe"},
      {"Cyrillic", "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE", "\xD0\xA1\xD0\xBB\xD0\xB0\xD0\xB9\xD0\xB4\xD1\x8B.exe"},
      {"Greek", "\xCE\xA6\xCF\x89\xCF\x84\xCE\xBF", "\xCE\xA0\xCE\xB1\xCF\x81\xCE\xBF\xCF\x85\xCF\x83\xCE\xAF\xCE\xB1\xCF\x83\xCE\xB7.exe"},
      {"a long name in two scripts", "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 \xE5\x86\x99\xE7\x9C\x9F", longName},
  };
  for (const Case& c : cases) {
    fs::create_directories(dir_ / c.folder);
    const std::string show = Pack(WindowsProgram("vorlix.exe"), c.folder + "/" + c.name,
                                  {"--auto-advance", "--delay", "0.5", "--no-loop"});
    const RunResult run = RunWine(show);
    EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, BEFORE) << c.what << ": the show was not read";
  }
}

TEST_F(WindowsPlayer, BrokenShowsEndWithOneAndSayNothing) {
  const std::string good = Pack(WindowsProgram("vorlix.exe"), "show.exe", {"--caption", "none"});
  const Bytes show = ReadBytes(good), bare = ReadBytes(WindowsProgram("vorlix.exe"));
  const size_t table = bare.size() + 134;  // the entry count, in a show without music
  Bytes truncated(show.begin(), show.begin() + long(table + 4 + 264 + 100));
  Bytes damaged = show;
  damaged[table] = 0xFF, damaged[table + 1] = 0xFF, damaged[table + 2] = 0xFF, damaged[table + 3] = 0x7F;
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"the bare player", bare},
      {"a show cut inside its picture table", truncated},
      {"a picture table that claims more pictures than the file holds", damaged},
  };
  for (const Case& c : cases) {
    WriteBytes(dir_ / "broken.exe", c.bytes);
    const RunResult run = RunWine(dir_ / "broken.exe", {}, 30);
    EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.what;
  }
}

// The client area of the show's window as the X server has it (Wine gives
// the window's client area an X window of its own size): x, y, width and
// height, all 0 until the window is there.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};
Geometry ShownGeometry(const std::string& title) {
  const RunResult found = RunCommand("timeout 10 xdotool search --name " + Quote(title) +
                                     " getwindowgeometry --shell 2>/dev/null");
  Geometry g;
  std::istringstream lines(found.out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") g.x = value;
    if (key == "Y") g.y = value;
    if (key == "WIDTH") g.width = value;
    if (key == "HEIGHT") g.height = value;
  }
  return g;
}

// As on the virtual screen and under a window manager on X11: a fixed size
// is kept for a picture larger than the screen, and a window fitted to such
// a picture takes its shape with room for Windows' frame on every side.
TEST_F(WindowsPlayer, AWindowKeepsItsFixedSizeAndItsFrameOnTheScreen) {
  const std::string picture = dir_ / "large.jpg";
  WriteBytes(picture, DetailedJpeg(1600, 1200, 1));
  struct Case {
    const char* what;
    const char* window;
    int width, height;  // the client area, 0 for the picture's shape inside the screen
  } cases[] = {{"a fixed size", "960x600", 960, 600}, {"fitted to the picture", "fit", 0, 0}};
  for (const Case& c : cases) {
    const std::string show = dir_ / "window.exe";
    const RunResult packed = RunCommand(Quote(VORLIX_PACK_TOOL) + " -q --no-auto-advance --no-transitions --caption none"
                                        " --window " + c.window + " --player " + Quote(WindowsProgram("vorlix.exe")) +
                                        " -o " + Quote(show) + " " + Quote(picture));
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    WineProcess player;
    ASSERT_TRUE(player.Start(show, {}, dir_.path()));
    Geometry g;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto settled = [&] {
      g = ShownGeometry("large.jpg");
      if (c.width) return g.width == c.width && g.height == c.height;
      return g.width > 0 && g.x > 0 && g.y > 0 && g.x + g.width < 1024 && g.y + g.height < 768 &&
             std::abs(g.width * 3 - g.height * 4) <= 8;
    };
    while (!settled() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(settled()) << c.what << ": the client area at " << g.x << "," << g.y << " " << g.width << "x"
                           << g.height;
    ASSERT_EQ(RunCommand("timeout 10 xdotool key Escape").exitCode, 0);
    EXPECT_EQ(player.Wait(20), 1) << player.Err();
  }
}

}  // namespace
