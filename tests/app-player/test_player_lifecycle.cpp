// The player from start to end: the debug line, the screen saver switched
// off for the show and back on after it, the cursor hidden after two
// seconds without movement and shown again at the end, and exit code 1 for
// every way a show ends, an empty show included; music extracted and played
// without disturbing the show, even when it cannot be played, and removed
// at the end.
#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "show_fixture.h"

namespace {

class PlayerLifecycle : public ::testing::Test, public ShowFixture {};

TEST_F(PlayerLifecycle, EveryWayToEndExitsWithOneAndRestoresTheScreen) {
  struct Case {
    const char* what;
    uint32_t flags;
    const char* script;
  } cases[] = {
      {"Escape", 0, "3000 key Escape\n"},
      {"q, as in other viewers", 0, "3000 key Q\n"},
      {"Q typed with Shift", 0, "3000 keydown Shift\n3000 key Q\n"},
      {"a left double click", 0, "3000 dblclick left 500 400\n"},
      {"a middle click", 0, "3000 click middle 500 400\n"},
      {"Alt+F4", 0, "3000 alt+key F4\n"},
      {"Right past the last picture", 0, "3000 key Right\n3001 key Right\n3002 key Right\n"},
      {"Left before the first picture", 0, "3000 key Left\n"},
      {"the timer past the last picture", SHOW_AUTO_ADVANCE, ""},
  };
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.flags |= c.flags;
    spec.delay = 1.0f;
    spec.pictures = NumberedPictures(3);
    const ShowRun run = Play(Make(spec), c.script);
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(run.out, "before\n") << c.what;
    ASSERT_GE(run.trace.size(), 4u) << c.what;
    EXPECT_EQ(run.trace.front().event, "title \"Slide Show\"") << c.what;
    const uint64_t end = run.trace.back().time;
    EXPECT_EQ(run.trace.back().event, "exit 1") << c.what;
    EXPECT_EQ(run.events("screensaver"),
              (std::vector<std::string>{"0 screensaver off", std::to_string(end) + " screensaver on"}))
        << c.what;
    EXPECT_EQ(run.events("cursor"),
              (std::vector<std::string>{"2000 cursor hidden", std::to_string(end) + " cursor shown"}))
        << c.what;
  }
}

// The two ends that are not the show's own: a show where nothing can happen
// any more (no timer, no input to come) ends with 3, the prepared next
// picture's worker stopped first; a screen setting the player cannot have
// ends it with 2 before its window. Each says why on standard error.
TEST_F(PlayerLifecycle, NothingLeftToHappenAndAnUnusableScreenEndWithTheirOwnCodes) {
  struct Case {
    const char* what;
    uint32_t flags;
    const char* script;
    const char* screen;
    int exitCode;
    const char* said;
  } cases[] = {
      {"a show that waits for keys", SHOW_FRAME_MODE | SHOW_TRANSITIONS, "100 key Right\n", "virtual:320x240x32", 3,
       "nothing can happen any more"},
      {"a paused show", SHOW_AUTO_ADVANCE, "100 key Space\n", "virtual:320x240x32", 3,
       "nothing can happen any more"},
      {"a screen of no size", 0, "", "virtual:0x240x32", 2, "is not virtual:WIDTHxHEIGHTxDEPTH"},
  };
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.flags |= c.flags;
    spec.effectMask = 0x1;
    spec.delay = 1.0f;
    spec.pictures = NumberedPictures(3);
    const ShowRun run = Play(Make(spec), c.script, c.screen);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(run.out, "before\n") << c.what;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << ": " << run.err;
    if (c.exitCode == 3) {
      ASSERT_FALSE(run.trace.empty()) << c.what;
      EXPECT_EQ(run.trace.back().event, "exit 3") << c.what;
    }
  }
}

TEST_F(PlayerLifecycle, AnEmptyShowEndsAtOnceWithOrWithoutLooping) {
  for (uint32_t flags : {0u, SHOW_LOOP | SHOW_AUTO_ADVANCE}) {
    ShowSpec spec;
    spec.flags |= flags;
    const ShowRun run = Play(Make(spec), "");
    EXPECT_EQ(run.exitCode, 1) << flags;
    EXPECT_EQ(run.titles(), std::vector<std::string>{}) << flags;
    EXPECT_EQ(run.events("screensaver"), (std::vector<std::string>{"0 screensaver off", "0 screensaver on"}));
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.back().event, "exit 1");
  }
}

TEST_F(PlayerLifecycle, TheMusicIsRemovedHoweverTheUserEndsTheShow) {
  const struct Case {
    const char* what;
    const char* script;
  } cases[] = {
      {"Escape", "1500 key Escape\n"},
      {"a left double click", "1500 dblclick left 500 400\n"},
      {"Alt+F4", "1500 alt+key F4\n"},
  };
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.pictures = NumberedPictures(2);
    spec.musicName = "tune.wav";
    spec.music = ToneWav(0.2, 440);
    const ShowRun run = Play(Make(spec), c.script);
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(ListFolder(temp().path()), std::vector<std::string>{}) << c.what;
  }
}

TEST_F(PlayerLifecycle, MusicIsExtractedAndNeverDisturbsTheShow) {
  struct Case {
    const char* what;
    Bytes music;
  } cases[] = {
      {"a playable sound file", ToneWav(0.2, 440)},
      {"bytes no player can play", Bytes(3000, 0x42)},
  };
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.flags |= SHOW_AUTO_ADVANCE;
    spec.delay = 1.0f;
    spec.pictures = NumberedPictures(2);
    spec.musicName = "songs/tune.wav";
    spec.music = c.music;
    const ShowRun run = Play(Make(spec), "");
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    EXPECT_EQ(run.titles(), (std::vector<std::string>{"0 e0", "1000 e1"})) << c.what;
    EXPECT_EQ(ListFolder(temp().path()), std::vector<std::string>{}) << c.what << ": the music is removed at the end";
  }
}

}  // namespace

namespace {

// A screen too large for any window surface: the window cannot be made, the
// player says so in a message box and ends instead of waiting for ever.
TEST_F(PlayerLifecycle, AWindowThatCannotBeCreatedIsReportedAndEndsThePlayer) {
  ShowSpec spec;
  spec.pictures = NumberedPictures(1);
  const ShowRun run = Play(Make(spec), "", "virtual:16384x16384x32");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "before\n");
  ASSERT_EQ(run.trace.size(), 2u);
  EXPECT_EQ(run.trace[0].event, "messagebox \"Error\" \"SlideCreate() failed\"");
  EXPECT_EQ(run.trace[1].event, "exit 1");
}

}  // namespace

namespace {

// A show kept deep in folders still finds its own file: the player's path is
// read at its full length, however long.
TEST_F(PlayerLifecycle, AShowAtALongPathPlays) {
  for (size_t length : {259u, 300u, 1200u}) {
    std::string name;
    while (Path(name).size() + 21 + 10 < length) name += std::string(20, 'd') + "/";
    name += std::string(length - Path(name).size(), 's');
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    ShowSpec spec;
    spec.pictures = NumberedPictures(2);
    const std::string show = Make(spec, name);
    ASSERT_EQ(show.size(), length);
    const ShowRun run = Play(show, "100 key Right\n200 key Escape\n");
    EXPECT_EQ(run.exitCode, 1) << length;
    EXPECT_EQ(run.out, "before\n") << length;
    EXPECT_EQ(run.titles(), (std::vector<std::string>{"0 e0", "100 e1"})) << length;
  }
}

}  // namespace

namespace {

// Standard output a pipe whose reader has gone (a launcher that closed its
// end, a `| head` that finished): writing the debug line fails, and the show
// plays on as if it had been written. The pipe's only reader is closed
// before the player starts, so the write always finds it gone; the player
// starts with the broken-pipe signal at its default, as from a terminal.
TEST_F(PlayerLifecycle, AShowWhoseOutputNobodyReadsStillPlays) {
  ShowSpec spec;
  spec.pictures = NumberedPictures(2);
  const std::string pipe = Path("pipe");
  const std::string unread = "mkfifo " + Quote(pipe) + " && exec 4<>" + Quote(pipe) + " 5>" + Quote(pipe) +
                             " && exec 4<&- && ";
  const auto saved = signal(SIGPIPE, SIG_DFL);
  const ShowRun run = PlayWith(Make(spec), "100 key Right\n200 key Escape\n", unread, temp().path(),
                               "virtual:1024x768x32", ">&5");
  signal(SIGPIPE, saved);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.titles(), (std::vector<std::string>{"0 e0", "100 e1"}));
}

}  // namespace

namespace {

// The program interpreter a 64-bit ELF file names, or "" when it names none.
std::string Interpreter(const std::string& path) {
  const Bytes file = ReadBytes(path);
  Elf64_Ehdr header{};
  if (file.size() < sizeof header) return "";
  memcpy(&header, file.data(), sizeof header);
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    const size_t at = header.e_phoff + size_t(i) * header.e_phentsize;
    if (at + sizeof segment > file.size()) return "";
    memcpy(&segment, file.data() + at, sizeof segment);
    if (segment.p_type == PT_INTERP && segment.p_offset + segment.p_filesz <= file.size())
      return std::string(reinterpret_cast<const char*>(file.data() + segment.p_offset));
  }
  return "";
}

// However the show is started it finds its own file: by its path, through
// the dynamic loader (the way to play a show from a stick whose files are
// not marked executable) with a relative or a full path and with loader
// options before it, and from a folder whose name is not UTF-8.
TEST_F(PlayerLifecycle, AShowStartsHoweverItIsLaunched) {
  ShowSpec spec;
  spec.pictures = NumberedPictures(2);
  const std::string plain = Make(spec, "show");
  const std::string loader = Interpreter(plain);
  ASSERT_FALSE(loader.empty());
  std::filesystem::create_directory(Path("caf\xE9"));
  const std::string odd = Make(spec, "caf\xE9/show");
  const std::string stick = Make(spec, "stick");
  chmod(stick.c_str(), 0644);
  const std::string folder = Quote(Path(""));
  const struct Case {
    const char* what;
    std::string command;  // run in the shows' folder
  } cases[] = {
      {"by its path", Quote(plain)},
      {"through the loader, a relative path", Quote(loader) + " ./show"},
      {"through the loader, a full path", Quote(loader) + " " + Quote(plain)},
      {"through the loader, with its options", Quote(loader) + " --inhibit-cache --library-path /nowhere ./show"},
      {"through the loader, not executable", Quote(loader) + " ./stick"},
      {"from a folder that is not UTF-8", Quote(odd)},
      {"through the loader from that folder", Quote(loader) + " " + Quote(odd)},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string script = Path(Numbered("launch", ++number)), trace = script + ".trace";
    const std::string keys = "100 key Right\n200 key Escape\n";
    WriteBytes(script, Bytes(keys.begin(), keys.end()));
    const RunResult run = RunCommand("cd " + folder + " && VORLIX_SCREEN=virtual:640x480x32 VORLIX_SCRIPT=" +
                                     Quote(script) + " VORLIX_TRACE=" + Quote(trace) + " TMPDIR=" +
                                     Quote(temp().path()) + " " + c.command);
    EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, "before\n") << c.what;
    const Bytes traced = ReadBytes(trace);
    EXPECT_NE(std::string(traced.begin(), traced.end()).find("100 title \"e1\""), std::string::npos) << c.what;
  }
}

}  // namespace
