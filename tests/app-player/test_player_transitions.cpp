// Picture changes through the transition engine, which pumps messages while
// it animates: Escape, q or a double click cuts the change short and ends the
// show; a key cuts the change short and its own change follows; an end
// asked for in the middle (by a request past the last picture, or by
// closing the window) waits until the change has returned, so nothing is
// destroyed under it. A build whose transitions do not take time fails them
// all rather than passing them by never being busy.
#include <gtest/gtest.h>

#include "show_fixture.h"

namespace {

class PlayerTransitions : public ::testing::Test, public ShowFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(TransitionsAnimate()) << "a change through a transition must take time"; }
  std::string FadingShow(int count) { return Make(FadingSpec(count)); }
  static uint64_t Time(const std::string& title) { return std::stoull(title.substr(0, title.find(' '))); }
};

TEST_F(PlayerTransitions, EscapeQOrADoubleClickDuringAChangeEndsTheShow) {
  const std::string show = FadingShow(3);
  for (const char* command : {"key Escape", "key Q", "dblclick left 500 400"}) {
    const ShowRun run = Play(show, std::string("100 key Right\n300 ") + command + "\n");
    EXPECT_EQ(run.exitCode, 1) << command;
    ASSERT_FALSE(run.trace.empty()) << command;
    EXPECT_LT(run.trace.back().time, 1000u) << command << ": the change was cut short";
    EXPECT_EQ(run.events("screensaver on").size(), 1u) << command;
  }
}

// The running change to e1 is cut short when the key comes; the change to
// e2 follows it, and the next key goes on from there.
TEST_F(PlayerTransitions, AKeyDuringAChangeCutsItShortAndItsChangeFollows) {
  const std::string show = FadingShow(5);
  const ShowRun run = Play(show, "100 key Right\n300 key Right\n6000 key Right\n9000 key Escape\n");
  const std::vector<std::string> titles = run.titles();
  ASSERT_EQ(titles.size(), 4u);
  EXPECT_EQ(titles[1].substr(titles[1].find(' ') + 1), "e1");
  EXPECT_EQ(Time(titles[1]), 300u) << "cut short by the key";
  EXPECT_EQ(titles[2].substr(titles[2].find(' ') + 1), "e2");
  EXPECT_GE(Time(titles[2]) - Time(titles[1]), 1000u) << "a change of its own, with its transition";
  EXPECT_EQ(titles[3].substr(titles[3].find(' ') + 1), "e3");
  EXPECT_EQ(run.exitCode, 1);
}

TEST_F(PlayerTransitions, AnEndAskedForDuringAChangeComesWhenTheChangeHasReturned) {
  const std::string show = FadingShow(2);
  struct Case {
    const char* what;
    const char* command;
  } cases[] = {
      {"a change asked for meanwhile, past the last picture", "key Right"},
      {"the window closed", "alt+key F4"},
  };
  for (const Case& c : cases) {
    const ShowRun run = Play(show, std::string("100 key Right\n300 ") + c.command + "\n5000 key Escape\n");
    EXPECT_EQ(run.exitCode, 1) << c.what;
    ASSERT_EQ(run.titles().size(), 2u) << c.what;
    EXPECT_EQ(run.titles()[1].substr(run.titles()[1].find(' ') + 1), "e1") << c.what << ": the change finished";
    ASSERT_FALSE(run.trace.empty()) << c.what;
    EXPECT_EQ(run.trace.back().time, Time(run.titles()[1])) << c.what << ": and then the show ended";
  }
}

}  // namespace
