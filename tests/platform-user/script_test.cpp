// A program put on the virtual screen from outside: VORLIX_SCREEN picks the
// screen, VORLIX_SCRIPT drives it in virtual time, VORLIX_TRACE records what
// a person would have seen, and a program left with nothing to wait for
// ends with code 3 instead of hanging.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "screen/virtual/virtual_screen.h"
#include "tests/support/scratch_dir.h"

namespace {

// Most tests here write a script into a scratch folder, run the demo program through the shell
// with its settings in environment variables, and read back its exit code, trace and error text.
// In these runs code 1 is the demo's ordinary end, 2 means refused settings and 3 means nothing
// was left to wait for. The last test starts no program and loads a script straight into a screen
// object.
struct Outcome {
  int exitCode;
  std::string trace;
  std::string errors;
};

// A file that cannot be opened gives an empty string, so a run that wrote no trace shows up as a
// failed comparison. Binary mode keeps image bytes unchanged.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The demo runs in `folder`, where its script, trace and snapshots go.
Outcome RunDemo(const ScratchDir& folder, const std::string& screen, const std::string& script) {
  const std::string& dir = folder.path();
  // The stream is a temporary, destroyed at the end of this statement; that flushes and closes the
  // script before the program starts.
  std::ofstream(dir + "/script.txt") << script;
  // The change of folder happens inside the shell, so the relative file names resolve there while
  // the test's own working directory stays as it was.
  std::string command = "cd " + dir + " && VORLIX_SCREEN=" + screen + " VORLIX_SCRIPT=script.txt VORLIX_TRACE=trace.txt " +
                        DEMO_PROGRAM + " 2> errors.txt";
  int status = std::system(command.c_str());
  // The value from system is a wait status that must be unpacked; -1 stands for a shell that did
  // not exit normally.
  return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir + "/trace.txt"), Slurp(dir + "/errors.txt")};
}

TEST(Script, DrivesAProgramAndTheTraceShowsWhatAPersonWouldSee) {
  ScratchDir folder;
  Outcome run = RunDemo(folder, "virtual:320x240x8",
                    "# a short show\n"
                    "0 snapshot first.png\n"
                    "100 key Right\n"
                    "500 char i\n"
                    "3000 move 10 10\n"
                    "3500 snapshot second.png\n"
                    "4000 key Escape\n");
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  // The whole trace is compared, so an extra line fails too. The line at 2000 answers no script
  // command: the program hides the cursor by itself, and the move at 3000 brings it back.
  EXPECT_EQ(run.trace,
            "0 title \"Picture 1\"\n"
            "0 screensaver off\n"
            "100 title \"Picture 2\"\n"
            "500 messagebox \"Demo\" \"caption on\"\n"
            "2000 cursor hidden\n"
            "3000 cursor shown\n"
            "4000 screensaver on\n"
            "4000 exit 1\n");
  std::string png = Slurp(folder / "second.png");
  // Fatal because substr throws when its start lies beyond the end, as it would for a missing
  // file.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_TRUE(run.errors.empty()) << run.errors;
}

TEST(Script, DoubleClickAndAltKeysArriveAsAPersonMakesThem) {
  struct Case {
    const char* name;
    const char* script;
    const char* lastLines;
  } cases[] = {
      {"dblclick", "50 dblclick left 5 5\n", "50 screensaver on\n50 exit 1\n"},
      {"altf4", "70 alt+key F4\n", "70 screensaver on\n70 exit 1\n"},
      {"keydown", "10 keydown Escape\n20 keyup Escape\n", "10 screensaver on\n10 exit 1\n"},
  };
  for (const Case& c : cases) {
    ScratchDir folder;
    Outcome run = RunDemo(folder, "virtual:64x48x32", c.script);
    EXPECT_EQ(run.exitCode, 1) << c.name << run.errors;
    EXPECT_NE(run.trace.find(c.lastLines), std::string::npos) << c.name << "\n" << run.trace;
  }
}

TEST(Script, NothingLeftToHappenEndsWithCodeThreeAndSaysSo) {
  ScratchDir folder;
  // The script holds no command that makes the demo quit, so the run can only end once its own
  // timers are used up.
  Outcome run = RunDemo(folder, "virtual:64x48x16", "100 key Right\n");
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.errors.find("nothing can happen any more"), std::string::npos) << run.errors;
  // The last thing before the end is the cursor hiding at 2000 ms.
  EXPECT_NE(run.trace.find("2000 cursor hidden\n2000 exit 3\n"), std::string::npos) << run.trace;
}

TEST(Script, BadSettingsAreRefusedWithALineNamingThem) {
  struct Case {
    const char* name;
    const char* screen;
    const char* script;
    const char* message;
  } cases[] = {
      {"badkey", "virtual:64x48x32", "0 key Righty\n", "line 1: unknown key 'Righty'"},
      {"badtime", "virtual:64x48x32", "\n-5 key Right\n", "line 2: '-5' is not a time"},
      {"badcommand", "virtual:64x48x32", "5 jump\n", "unknown command 'jump'"},
      {"badbutton", "virtual:64x48x32", "5 click centre 1 1\n", "needs BUTTON X Y"},
      {"baddepth", "virtual:64x48x7", "", "is not virtual:WIDTHxHEIGHTxDEPTH"},
      {"badsize", "virtual:0x48x8", "", "is not virtual:WIDTHxHEIGHTxDEPTH"},
  };
  for (const Case& c : cases) {
    ScratchDir folder;
    Outcome run = RunDemo(folder, c.screen, c.script);
    EXPECT_EQ(run.exitCode, 2) << c.name;
    // Only a part of the message is looked for, so the text around it may change freely.
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.name << ": " << run.errors;
  }
}

TEST(Script, ParsesEveryCommandIntoTimedEvents) {
  vorlix::VirtualScreen screen(100, 100, 32);
  std::string error;
  ASSERT_TRUE(screen.loadScript("0 key A\n1 keydown 7\n2 keyup F12\n3 alt+key Home\n4 char x\n5 move 1 2\n"
                                "6 press right 1 2\n7 release middle 1 2\n8 click left 3 4\n9 dblclick left 3 4\n"
                                "10 wheel -3\n11 snapshot x.png\n",
                                error))
      << error;
  // 2 + 1 + 1 + 4 + 1 + 1 + 1 + 1 + 2 + 4 + 3 events and one snapshot.
  EXPECT_EQ(screen.pendingEvents(), 22u);
  std::vector<vorlix::InputEvent> events;
  // A timeout of 0 takes what is already due without moving the clock: the press and release of A.
  EXPECT_EQ(screen.waitInput(0, false, events), vorlix::WaitResult::input);
  EXPECT_EQ(events.size(), 2u);  // only what is due at time 0
  // The virtual key code of a letter equals its capital character code.
  EXPECT_EQ(events[0].virtualKey, unsigned('A'));
  // A timeout of -1 sets no limit, so virtual time advances to the keydown at 1 and no further.
  EXPECT_EQ(screen.waitInput(-1, false, events), vorlix::WaitResult::input);
  EXPECT_EQ(screen.now(), 1u);  // the wait jumped to the next event
}

}  // namespace
