// Every request kind as the user gives it (keys, wheel, clicks, posted by
// the view) and where it leads in stored and shuffled order; the shuffled
// order follows the runtime's generator rule, so a show's order is known in
// advance; a picture that cannot be decoded is skipped 10 ms later, always
// forward.
#include <gtest/gtest.h>

#include "show_fixture.h"

namespace {

class PlayerNavigation : public ::testing::Test, public ShowFixture {};

// One script line per 100 ms, starting at 100, then Escape.
std::string Steps(const std::vector<std::string>& commands) {
  std::string script;
  uint64_t time = 100;
  for (const std::string& command : commands) {
    script += std::to_string(time) + " " + command + "\n";
    time += 100;
  }
  return script + std::to_string(time) + " key Escape\n";
}

// Titles without their times.
std::vector<std::string> Names(const ShowRun& run) {
  std::vector<std::string> names;
  for (const std::string& title : run.titles()) names.push_back(title.substr(title.find(' ') + 1));
  return names;
}

TEST_F(PlayerNavigation, KeysWheelAndClicksChooseThePicture) {
  struct Case {
    const char* what;
    std::vector<std::string> commands;
    std::vector<std::string> names;
  } cases[] = {
      {"Right and Down forward, Left, Up and Backspace back",
       {"key Right", "key Down", "key Left", "key Up", "key Right", "key Backspace"},
       {"e0", "e1", "e2", "e1", "e0", "e1", "e0"}},
      {"End, Home, Page Down and Page Up", {"key End", "key Home", "key PageDown", "key PageUp"},
       {"e0", "e4", "e0", "e1", "e0"}},
      {"Space goes forward in a show without auto-advance", {"key Space", "key Pause"}, {"e0", "e1", "e2"}},
      {"the wheel: away from the user back, towards forward", {"wheel -1", "wheel -1", "wheel 1"},
       {"e0", "e1", "e2", "e1"}},
      {"a right click forward, a left click back",
       {"click right 500 400", "click right 500 400", "click left 500 400"}, {"e0", "e1", "e2", "e1"}},
      {"keys that mean nothing, and an upper-case I", {"key Return", "key Tab", "key F2", "char I", "key Insert"},
       {"e0"}},
  };
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.pictures = NumberedPictures(5);
    const ShowRun run = Play(Make(spec), Steps(c.commands));
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(Names(run), c.names) << c.what;
    ASSERT_FALSE(run.trace.empty()) << c.what;
    EXPECT_EQ(run.trace.back().time, 100u * (c.commands.size() + 1)) << c.what << ": ended by Escape";
  }
}

TEST_F(PlayerNavigation, TheEndsWrapInALoopingShow) {
  ShowSpec spec;
  spec.flags |= SHOW_LOOP;
  spec.pictures = NumberedPictures(3);
  const ShowRun run = Play(Make(spec), Steps({"key Left", "key Right", "key End", "key Right", "wheel 1"}));
  EXPECT_EQ(Names(run), (std::vector<std::string>{"e0", "e2", "e0", "e2", "e0", "e2"}));
}

// Five entries draw positions 1, 2, 4, 0 and 4 (taken, so the first free
// one from the start, 3) from the generator's first values 41, 18467, 6334,
// 26500, 19169: the first order is 3, 0, 1, 4, 2. Rebuilt at the wrap with
// entry 2 on screen, the next values draw 2, 4, 3, 1, 0, which would show
// entry 2 twice in a row; its first two places swap: 4, 2, 3, 1, 0.
TEST_F(PlayerNavigation, AShuffledLoopingShowRunsInTheGeneratorsOrders) {
  ShowSpec spec;
  spec.flags |= SHOW_SHUFFLE | SHOW_LOOP | SHOW_AUTO_ADVANCE;
  spec.delay = 1.0f;
  spec.pictures = NumberedPictures(5);
  const ShowRun run = Play(Make(spec), "9500 key Escape\n");
  EXPECT_EQ(run.titles(), (std::vector<std::string>{"0 e3", "1000 e0", "2000 e1", "3000 e4", "4000 e2", "5000 e4",
                                                    "6000 e2", "7000 e3", "8000 e1", "9000 e0"}));
}

// With or without auto-advance a shuffled show starts at position 0 of its
// order (entry 3 of 3, 0, 1, 4, 2), so its first step forward shows another
// picture. Stored-order keys leave the position in the order alone.
TEST_F(PlayerNavigation, StoredOrderKeysLeaveTheShuffledPositionAlone) {
  ShowSpec spec;
  spec.flags |= SHOW_SHUFFLE;
  spec.pictures = NumberedPictures(5);
  const ShowRun run =
      Play(Make(spec), Steps({"key Right", "key End", "key PageUp", "key Right", "key Home", "key Left"}));
  EXPECT_EQ(Names(run), (std::vector<std::string>{"e3", "e0", "e4", "e3", "e1", "e0", "e0"}));
}

// A wrap rebuilds the order; the place entered next never holds the picture
// on screen. Four entries: the first order is 3, 0, 2, 1. Going back from
// entry 3 at position 0, the rebuild draws 1, 0, 2, 3, whose last place (the
// one going back enters) is entry 3 again: it swaps with its neighbour.
// Going forward past the end is entered at position 0 as before.
TEST_F(PlayerNavigation, AWrapInAShuffledShowNeverShowsThePictureOnScreenAgain) {
  struct Case {
    const char* what;
    uint32_t flags;
    std::vector<std::string> commands;
    std::vector<std::string> names;
  } cases[] = {
      {"back past the start, by keys", 0, {"key Left", "key Left"}, {"e3", "e2", "e3"}},
      {"back past the start of an auto-advancing show", SHOW_AUTO_ADVANCE, {"key Left"}, {"e3", "e2"}},
      {"forward past the end", 0, {"key Right", "key Right", "key Right", "key Right"},
       {"e3", "e0", "e2", "e1", "e3"}},
      {"the first step forward without auto-advance", 0, {"key Right"}, {"e3", "e0"}},
  };
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.flags |= SHOW_SHUFFLE | SHOW_LOOP | c.flags;
    spec.delay = 60.0f;
    spec.pictures = NumberedPictures(4);
    const ShowRun run = Play(Make(spec), Steps(c.commands));
    EXPECT_EQ(Names(run), c.names) << c.what;
  }
}

TEST_F(PlayerNavigation, APictureThatCannotBeDecodedIsSkippedForward) {
  ShowSpec spec;
  spec.pictures = NumberedPictures(4);
  spec.pictures[1].jpeg = Bytes{'n', 'o', 't', ' ', 'J', 'P', 'E', 'G'};
  struct Case {
    const char* what;
    uint32_t flags;
    std::string script;
    std::vector<std::string> titles;
  } cases[] = {
      {"forward onto it", 0, "100 key Right\n1000 key Escape\n", {"0 e0", "110 e2"}},
      {"back onto it returns where the request came from", 0,
       "100 key Right\n200 key Left\n1000 key Escape\n", {"0 e0", "110 e2", "210 e2"}},
      {"by the timer, which then runs on from the retry", SHOW_AUTO_ADVANCE, "", {"0 e0", "1010 e2", "2010 e3"}},
  };
  for (const Case& c : cases) {
    spec.flags = ShowSpec().flags | c.flags;
    spec.delay = 1.0f;
    const ShowRun run = Play(Make(spec), c.script);
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(run.titles(), c.titles) << c.what;
  }
}

TEST_F(PlayerNavigation, AShowOfBrokenPicturesEndsAfterTheLastWithoutLooping) {
  ShowSpec spec;
  spec.flags |= SHOW_AUTO_ADVANCE;
  for (int i = 0; i < 3; ++i) spec.pictures.push_back({Numbered("b", i), "", Bytes{0xFF, 0xD8, 0xFF}});
  const ShowRun run = Play(Make(spec), "");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.titles(), std::vector<std::string>{});
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back().time, 30u) << "three retries of 10 ms";
}

}  // namespace
