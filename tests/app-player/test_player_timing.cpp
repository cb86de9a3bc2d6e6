// Auto-advance in virtual time: the delay runs from the end of one change
// to the next, in whole milliseconds (a delay no timer can take is clamped,
// never converted out of range); the show ends after the last picture
// or wraps; Space pauses and resumes 100 ms later; a change asked for while
// paused leaves the show paused.
#include <gtest/gtest.h>

#include <cmath>

#include "show_fixture.h"

namespace {

class PlayerTiming : public ::testing::Test, public ShowFixture {};

TEST_F(PlayerTiming, TheTimerAdvancesByTheDelayAndEndsOrWraps) {
  struct Case {
    const char* what;
    uint32_t flags;
    float delay;
    std::vector<std::string> titles;
    uint64_t end;  // of the show, or of the script's Escape at 9000
  } cases[] = {
      {"5 s", 0, 5.0f, {"0 e0", "5000 e1"}, 9000},
      {"2.5 s, ending after the last", 0, 2.5f, {"0 e0", "2500 e1", "5000 e2"}, 7500},
      {"0.0125 s truncates to 12 ms", 0, 0.0125f, {"0 e0", "12 e1", "24 e2"}, 36},
      {"a negative delay is the shortest timer, 10 ms", 0, -1.0f, {"0 e0", "10 e1", "20 e2"}, 30},
      {"so is one that is not a number", 0, std::nanf(""), {"0 e0", "10 e1", "20 e2"}, 30},
      {"one beyond any timer waits as long as a timer can", 0, 1e30f, {"0 e0"}, 9000},
      {"looping wraps to the first", SHOW_LOOP, 2.0f, {"0 e0", "2000 e1", "4000 e2", "6000 e0", "8000 e1"}, 9000},
  };
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.flags |= SHOW_AUTO_ADVANCE | c.flags;
    spec.delay = c.delay;
    spec.pictures = NumberedPictures(3);
    const ShowRun run = Play(Make(spec), "9000 key Escape\n");
    EXPECT_EQ(run.titles(), c.titles) << c.what;
    ASSERT_FALSE(run.trace.empty()) << c.what;
    EXPECT_EQ(run.trace.back().time, c.end) << c.what;
    EXPECT_EQ(run.exitCode, 1) << c.what;
  }
}

TEST_F(PlayerTiming, SpacePausesAndResumesAHundredMillisecondsLater) {
  ShowSpec spec;
  spec.flags |= SHOW_AUTO_ADVANCE;
  spec.delay = 1.0f;
  spec.pictures = NumberedPictures(5);
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> titles;
  } cases[] = {
      {"pause, then resume", "500 key Space\n3000 key Space\n", {"0 e0", "3100 e1", "4100 e2", "5100 e3", "6100 e4"}},
      {"Pause is the same key", "500 key Pause\n3000 key Pause\n", {"0 e0", "3100 e1", "4100 e2", "5100 e3", "6100 e4"}},
      {"a change while paused stays paused", "500 key Space\n1500 key Right\n9000 key Escape\n", {"0 e0", "1500 e1"}},
  };
  for (const Case& c : cases) {
    const ShowRun run = Play(Make(spec), c.script);
    EXPECT_EQ(run.titles(), c.titles) << c.what;
    EXPECT_EQ(run.exitCode, 1) << c.what;
  }
}

TEST_F(PlayerTiming, AKeyRestartsTheDelayFromItsOwnChange) {
  ShowSpec spec;
  spec.flags |= SHOW_AUTO_ADVANCE;
  spec.delay = 1.0f;
  spec.pictures = NumberedPictures(4);
  const ShowRun run = Play(Make(spec), "700 key Right\n");
  EXPECT_EQ(run.titles(), (std::vector<std::string>{"0 e0", "700 e1", "1700 e2", "2700 e3"}));
}

}  // namespace
