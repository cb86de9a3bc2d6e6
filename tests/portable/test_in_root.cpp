// The packed show where this machine's libraries are not: inside minimal
// Debian roots made by scripts/debian-root and entered by the in-root script
// as this test's own process tree, for each system a show is meant to play
// on (Debian 12; Debian 11, the oldest C library the player starts on; and
// an arm64 Debian 12 run through qemu, with the ARM64 player). In the bare
// root (libc, nothing graphical, no fonts, no fontconfig, no GStreamer) the
// show runs on the virtual screen and draws exactly what this machine's
// player draws here; in the root with only the X client libraries added it
// plays full screen on the test X server, pixel for pixel as on the virtual
// screen, Escape ends it, and its music is silently off. The X cases skip
// without VORLIX_TEST_DISPLAY.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "show_fixture.h"
#include "tests/support/jpeg_fixture.h"
#include "weston.h"
#include "x_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kWhite = 0xFFFFFF, kGreen = 0x00FF00;

// One system: its two roots, the player its shows are packed from, and
// that player's dynamic loader.
struct System {
  const char* name;
  const char* bareRoot;
  const char* x11Root;
  const char* player;
  const char* loader;
};

const System kSystems[] = {
    {"Debian12", VORLIX_ROOTS "/bare", VORLIX_ROOTS "/x11", VORLIX_PLAYER, "/lib64/ld-linux-x86-64.so.2"},
    {"Debian11", VORLIX_ROOTS "/bullseye-bare", VORLIX_ROOTS "/bullseye-x11", VORLIX_PLAYER,
     "/lib64/ld-linux-x86-64.so.2"},
#ifdef VORLIX_ARM64_PLAYER
    {"Arm64", VORLIX_ROOTS "/arm64-bare", VORLIX_ROOTS "/arm64-x11", VORLIX_ARM64_PLAYER, "/lib/ld-linux-aarch64.so.1"},
#endif
};

// Test names and messages show a system by its name.
void PrintTo(const System& system, std::ostream* out) { *out << system.name; }

// A picture with detail in every channel, so that decoding it (4:2:0, with
// the library's SIMD code on each machine) has rounding to get wrong.
Bytes DetailedJpeg(int width, int height, int seed) {
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      p[0] = uint8_t(x * 255 / width + seed * 40);
      p[1] = uint8_t((x * y + seed * 17) % 251);
      p[2] = uint8_t(((x / 8 + y / 8) % 2) * 180 + y * 60 / height);
    }
  return EncodeJpeg(rgb.data(), width, height, 3);
}

// The command that runs `program` (a path inside the root) there with `env`.
std::string InRootCommand(const std::string& root, const std::string& runDir, const std::string& env,
                   const std::string& program) {
  return Quote(VORLIX_IN_ROOT) + " " + Quote(root) + " " + Quote(runDir) + " " + env + " " + program;
}

bool SamePixels(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

class PortableShow : public ::testing::TestWithParam<System>, public ShowFixture {
 protected:
  // The show packed from the system's player.
  std::string MakeFor(ShowSpec spec) {
    spec.player = GetParam().player;
    return Make(spec);
  }
  // Runs the show inside `root` on the virtual screen with `script`; the
  // snapshots it names (relative paths) land in the fixture's folder.
  int PlayInside(const std::string& root, const std::string& show, const std::string& script,
                 const std::string& screen) {
    WriteBytes(Path("inside-script.txt"), Bytes(script.begin(), script.end()));
    const std::string name = show.substr(show.rfind('/') + 1);
    return RunCommand("timeout 60 " + InRootCommand(root, Path(""),
                                             "VORLIX_SCREEN=" + screen + " VORLIX_SCRIPT=inside-script.txt",
                                             "/mnt/run/" + name))
        .exitCode;
  }
};

// Captions in each family of the face-name table, bold and italic among
// them: inside, with no fonts installed, the built-in faces draw them.
TEST_P(PortableShow, BareRootPlaysOnTheVirtualScreenAsHere) {
  struct Case {
    const char* face;
    int bold, italic;
  } cases[] = {{"Arial", 1, 0}, {"Times New Roman", 0, 1}, {"Courier New", 0, 0}, {"Verdana", 1, 1},
               {"No Such Face", 0, 0}};
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.flags |= SHOW_CAPTION;
    std::snprintf(spec.caption.faceName, sizeof spec.caption.faceName, "%s", c.face);
    spec.caption.bold = c.bold;
    spec.caption.italic = c.italic;
    spec.pictures = NumberedPictures(2, 320, 240);
    spec.pictures[1].caption = "Gr\xFC\xDF" "e, na\xEFve caf\xE9";  // Windows-1252
    spec.musicName = "tune.wav";
    spec.music = ToneWav(0.2, 440);
    const std::string show = MakeFor(spec);
    const std::string script = SnapshotAt(300, "first.png") + "400 key Right\n" + SnapshotAt(700, "second.png") +
                               "800 key Escape\n";
    const ShowRun here = Play(Make(spec, "here"), SnapshotAt(300, Path("here-first.png")) + "400 key Right\n" +
                                        SnapshotAt(700, Path("here-second.png")) + "800 key Escape\n",
                              "virtual:640x480x24");
    ASSERT_EQ(here.exitCode, 1) << c.face << here.err;
    EXPECT_EQ(PlayInside(GetParam().bareRoot, show, script, "virtual:640x480x24"), 1) << c.face;
    for (const char* shot : {"first.png", "second.png"}) {
      Image inside, outside;
      ASSERT_TRUE(ReadPng(Path(shot), inside)) << c.face << " " << shot;
      ASSERT_TRUE(ReadPng(Path(std::string("here-") + shot), outside)) << c.face << " " << shot;
      EXPECT_GT(FindColour(outside, kWhite).width(), 20) << c.face << ": the caption is drawn";
      EXPECT_TRUE(SamePixels(inside, outside)) << c.face << " " << shot;
    }
  }
}

// Transitions caught half way, frame mode, and a 256-colour screen (the
// colour cube and its dithering), each on detailed pictures.
TEST_P(PortableShow, EffectsFramesAndAPalettedScreenDrawAsHere) {
  struct Case {
    const char* what;
    uint32_t flags;
    uint32_t effects;
    const char* screen;
  } cases[] = {
      {"fade", SHOW_TRANSITIONS, 0x000001, "virtual:640x480x24"},
      {"strips", SHOW_TRANSITIONS, 0x000800, "virtual:640x480x24"},
      {"box-out", SHOW_TRANSITIONS, 0x200000, "virtual:640x480x24"},
      {"frame mode", SHOW_FRAME_MODE, 0, "virtual:640x480x24"},
      {"frame mode fading", SHOW_FRAME_MODE | SHOW_TRANSITIONS, 0x000001, "virtual:640x480x24"},
      {"256 colours", 0, 0, "virtual:640x480x8"},
      {"256 colours fading", SHOW_TRANSITIONS, 0x000001, "virtual:640x480x8"},
  };
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.flags |= c.flags;
    spec.effectMask = c.effects;
    spec.background = 0x00402010;
    spec.pictures = {{"one", "", DetailedJpeg(500, 360, 0)}, {"two", "", DetailedJpeg(360, 420, 1)}};
    const std::string script = SnapshotAt(300, "first.png") + "400 key Right\n" + SnapshotAt(650, "during.png") +
                               SnapshotAt(3000, "second.png") + "3100 key Escape\n";
    const ShowRun here = Play(Make(spec, "here"), SnapshotAt(300, Path("here-first.png")) + "400 key Right\n" +
                                                      SnapshotAt(650, Path("here-during.png")) +
                                                      SnapshotAt(3000, Path("here-second.png")) + "3100 key Escape\n",
                              c.screen);
    ASSERT_EQ(here.exitCode, 1) << c.what << here.err;
    EXPECT_EQ(PlayInside(GetParam().bareRoot, MakeFor(spec), script, c.screen), 1) << c.what;
    std::vector<Image> shots;
    for (const char* shot : {"first.png", "during.png", "second.png"}) {
      Image inside, outside;
      ASSERT_TRUE(ReadPng(Path(shot), inside)) << c.what << " " << shot;
      ASSERT_TRUE(ReadPng(Path(std::string("here-") + shot), outside)) << c.what << " " << shot;
      EXPECT_TRUE(SamePixels(inside, outside)) << c.what << " " << shot;
      shots.push_back(outside);
    }
    if (c.effects != 0) {
      EXPECT_FALSE(SamePixels(shots[1], shots[0])) << c.what << ": the change is caught half way";
      EXPECT_FALSE(SamePixels(shots[1], shots[2])) << c.what << ": the change is caught half way";
    }
  }
}

// A show on a stick whose files are not marked executable is started
// through the system's dynamic loader, and plays as it would on its own.
TEST_P(PortableShow, StartedThroughTheDynamicLoaderTheShowPlaysAsHere) {
  ShowSpec spec;
  spec.pictures = {{"one", "", DetailedJpeg(320, 240, 2)}};
  const std::string show = MakeFor(spec);
  ASSERT_EQ(chmod(show.c_str(), 0644), 0);
  ASSERT_EQ(Play(Make(spec, "here"), SnapshotAt(300, Path("here.png")) + "400 key Escape\n", "virtual:640x480x24").exitCode,
            1);
  const std::string script = SnapshotAt(300, "inside.png") + "400 key Escape\n";
  WriteBytes(Path("inside-script.txt"), Bytes(script.begin(), script.end()));
  const RunResult run = RunCommand("timeout 60 " + InRootCommand(GetParam().bareRoot, Path(""),
                                                                 "VORLIX_SCREEN=virtual:640x480x24 VORLIX_SCRIPT=inside-script.txt",
                                                                 std::string(GetParam().loader) + " ./show"));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out, "before\n") << "the show found its payload";
  Image inside, outside;
  ASSERT_TRUE(ReadPng(Path("inside.png"), inside));
  ASSERT_TRUE(ReadPng(Path("here.png"), outside));
  EXPECT_TRUE(SamePixels(inside, outside));
}

TEST_P(PortableShow, WithXLibrariesAFullScreenShowLooksAsOnTheVirtualScreenAndEscapeEndsIt) {
  const std::string display = vorlix::test::TestDisplay();
  if (display.empty()) GTEST_SKIP() << "no test X server (VORLIX_TEST_DISPLAY is unset)";
  vorlix::test::XProbe probe(display);
  ASSERT_TRUE(probe.ok());
  const int width = probe.width(), height = probe.height();
  ShowSpec spec;
  spec.flags |= SHOW_CAPTION;
  std::snprintf(spec.caption.faceName, sizeof spec.caption.faceName, "%s", "Arial");
  spec.caption.backgroundColour = 0x0000FF00;
  spec.pictures = {{"one", "On any desktop", SolidJpeg(400, 300, 0x2040C0)}};
  const std::string show = MakeFor(spec);
  const std::string screen = "virtual:" + std::to_string(width) + "x" + std::to_string(height) + "x24";
  ASSERT_EQ(Play(Make(spec, "here"), SnapshotAt(500, Path("virtual.png")) + "600 key Escape\n", screen).exitCode, 1);
  Image expected;
  ASSERT_TRUE(ReadPng(Path("virtual.png"), expected));

  // Its output goes to a file of its own, to be read while it runs.
  ChildProcess player("{ timeout 60 " +
                      InRootCommand(GetParam().x11Root, Path(""), "DISPLAY=" + display + " SDL_VIDEODRIVER=x11",
                                    "/mnt/run/show") +
                      " >" + Quote(Path("x.out")) + " 2>&1; }");
  Image seen;
  seen.width = width, seen.height = height;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  bool same = false;
  for (const auto end = Clock::now() + std::chrono::seconds(20); !same && Clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!probe.capture(0, 0, width, height, pixels.data())) continue;
    seen.rgb.clear();
    for (uint32_t p : pixels) seen.rgb.insert(seen.rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    same = SamePixels(seen, expected);
  }
  EXPECT_TRUE(same) << "the screen never showed the virtual screen's picture: "
                    << std::string(ReadBytes(Path("x.out")).begin(), ReadBytes(Path("x.out")).end());
  EXPECT_GT(FindColour(expected, kGreen).width(), 0);
  EXPECT_TRUE(vorlix::test::XdoTool("key Escape"));
  ASSERT_TRUE(player.Wait(20));
  EXPECT_EQ(player.result().exitCode, 1);
}

TEST_P(PortableShow, WithoutGstreamerAShowWithMusicPlaysSilentlyToItsEnd) {
  const std::string display = vorlix::test::TestDisplay();
  if (display.empty()) GTEST_SKIP() << "no test X server (VORLIX_TEST_DISPLAY is unset)";
  MakeFor(ShortShowWithMusic());
  const auto start = Clock::now();
  const RunResult run = RunCommand(
      "timeout 60 " + InRootCommand(GetParam().x11Root, Path(""), "DISPLAY=" + display + " SDL_VIDEODRIVER=x11", "/mnt/run/show"));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out, "before\n");
  EXPECT_EQ(run.err, "");
  EXPECT_GE(seconds, 1.5) << "three pictures half a second each";
  EXPECT_LT(seconds, 30.0);
  EXPECT_FALSE(std::filesystem::exists(Path("tune.wav")));
  for (const auto& entry : std::filesystem::directory_iterator(Path("")))
    EXPECT_NE(entry.path().filename().string().rfind("vorlix-", 0), 0u) << entry.path() << ": the music is removed";
}

// A show that cannot open a desktop says why in its recipient's words,
// naming the missing library by its file name or the display that does not
// answer by its name, and gives the way round it (the virtual screen) last.
TEST_P(PortableShow, AShowWithoutADesktopSaysWhyInWordsItsRecipientCanActOn) {
  ShowSpec spec;
  spec.pictures = NumberedPictures(1, 64, 48);
  MakeFor(spec);
  // A display number no server here has (its socket is absent).
  int silent = 90;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(silent))) ++silent;
  const std::string silentDisplay = ":" + std::to_string(silent);
  struct Case {
    const char* what;
    const char* root;
    std::string env;
    std::string cause;
  } cases[] = {
      {"no X11 libraries", GetParam().bareRoot, "DISPLAY=:0",
       "the X11 library libX11.so.6 is not installed, which showing windows on the display :0 needs"},
      {"a display where no server answers", GetParam().x11Root, "DISPLAY=" + silentDisplay,
       "the display " + silentDisplay + " does not answer"},
      {"no desktop named at all", GetParam().x11Root, "", "no desktop is running here"},
  };
  const std::string hint = "; set VORLIX_SCREEN=virtual:1024x768x32 to run without one\n";
  for (const Case& c : cases) {
    const RunResult run = RunCommand("timeout 60 " + InRootCommand(c.root, Path(""), c.env, "/mnt/run/show"));
    EXPECT_EQ(run.exitCode, 1) << c.what;
    const size_t line = run.err.find("vorlix: cannot open a display to show windows on: ");
    ASSERT_NE(line, std::string::npos) << c.what << ": " << run.err;
    const std::string said = run.err.substr(line, run.err.find('\n', line) + 1 - line);
    EXPECT_NE(said.find(c.cause), std::string::npos) << c.what << ": " << said;
    EXPECT_EQ(said.find("No available video device"), std::string::npos) << c.what << ": " << said;
    ASSERT_GE(said.size(), hint.size());
    EXPECT_EQ(said.substr(said.size() - hint.size()), hint) << c.what << ": the way round it comes last";
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, PortableShow, ::testing::ValuesIn(kSystems),
                         [](const ::testing::TestParamInfo<System>& info) { return std::string(info.param.name); });

// A Wayland desktop with EGL and OpenGL ES but no desktop OpenGL (no
// libGL.so.1), as many are: the root holds the Wayland client libraries,
// EGL, GLES and Mesa's drivers and nothing else, and reaches a weston nested
// on the test X server through its socket, linked into the run folder. The
// show draws through OpenGL ES: what it shows there is the virtual screen's
// snapshot of the same show, pixel for pixel, and Escape ends it.
class PortableWayland : public ::testing::Test, public ShowFixture {};

TEST_F(PortableWayland, WithoutDesktopOpenGLTheShowDrawsThroughOpenGLES) {
  const std::string display = vorlix::test::TestDisplay();
  if (display.empty()) GTEST_SKIP() << "no test X server (VORLIX_TEST_DISPLAY is unset)";
  const int width = 640, height = 480;
  Weston weston(Weston::Kind::nestedOnX, display, width, height);
  if (!weston.ready()) GTEST_SKIP() << weston.why();
  vorlix::test::XProbe probe(display);
  ASSERT_TRUE(probe.ok());
  ShowSpec spec;
  spec.pictures = {{"one", "", DetailedJpeg(320, 240, 3)}};
  spec.player = VORLIX_PLAYER;
  const std::string show = Make(spec);
  ASSERT_TRUE(Play(show, SnapshotAt(300, Path("virtual.png")) + "400 key Escape\n",
                   "virtual:" + std::to_string(width) + "x" + std::to_string(height) + "x32")
                  .exitCode == 1);
  Image expected;
  ASSERT_TRUE(ReadPng(Path("virtual.png"), expected));
  ASSERT_EQ(link(weston.socketPath().c_str(), Path("wayland-0").c_str()), 0) << std::strerror(errno);

  ChildProcess player("{ timeout 60 " +
                      InRootCommand(VORLIX_ROOTS "/wayland-gles", Path(""),
                                    "SDL_VIDEODRIVER=wayland XDG_RUNTIME_DIR=/mnt/run WAYLAND_DISPLAY=wayland-0",
                                    "/mnt/run/show") +
                      " >" + Quote(Path("wayland.out")) + " 2>&1; }");
  // The compositor draws its pointer over the show until the show hides it
  // (two seconds without movement): the screens agree from then on.
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  Image seen;
  seen.width = width, seen.height = height;
  bool same = false;
  for (auto end = Clock::now() + std::chrono::seconds(20); !same && Clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!probe.capture(0, 0, width, height, pixels.data())) continue;
    seen.rgb.clear();
    for (uint32_t p : pixels) seen.rgb.insert(seen.rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    same = SamePixels(seen, expected);
  }
  const Bytes said = ReadBytes(Path("wayland.out"));
  EXPECT_TRUE(same) << "the Wayland show never showed the virtual screen's picture: "
                    << std::string(said.begin(), said.end());
  EXPECT_TRUE(vorlix::test::XdoTool("mousemove 20 20 key Escape", display));
  ASSERT_TRUE(player.Wait(20));
  EXPECT_EQ(player.result().exitCode, 1);
}

}  // namespace
