// Shows whose extension block gives pictures their own display times and
// effects, in virtual time: each title comes after its picture's own time
// (or the show's delay where the block gives none), still measured from the
// end of the change; a picture's effect replaces the effect set's turn for
// the change into it only.
#include <gtest/gtest.h>

#include <cmath>

#include "show_fixture.h"

namespace {

class PlayerStory : public ::testing::Test, public ShowFixture {
 protected:
  static uint64_t Time(const std::string& title) { return std::stoull(title.substr(0, title.find(' '))); }
};

TEST_F(PlayerStory, EachPictureStaysForItsOwnTime) {
  struct Case {
    const char* what;
    uint32_t flags;
    std::vector<PictureExtra> extras;
    std::vector<std::string> titles;
    uint64_t end;
  } cases[] = {
      {"own times, the delay where none",
       0,
       {{1, 0, 0}, {0, 0, 0}, {2.5f, 0, 0}, {0.25f, 0, 0}},
       {"0 e0", "1000 e1", "6000 e2", "8500 e3"},
       8750},
      {"fewer slots than pictures: the rest take the delay", 0, {{0.5f, 0, 0}}, {"0 e0", "500 e1", "5500 e2", "10500 e3"}, 12000},
      {"a negative or no number is the delay", 0, {{-3, 0, 0}, {std::nanf(""), 0, 0}}, {"0 e0", "5000 e1", "10000 e2"}, 12000},
      {"looping keeps each picture's time", SHOW_LOOP,
       {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}},
       {"0 e0", "1000 e1", "3000 e2", "6000 e3", "10000 e0", "11000 e1"},
       12000},
  };
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.flags |= SHOW_AUTO_ADVANCE | c.flags;
    spec.delay = 5;
    spec.pictures = NumberedPictures(4);
    spec.extras = c.extras;
    const ShowRun run = Play(Make(spec), "12000 key Escape\n");
    EXPECT_EQ(run.titles(), c.titles) << c.what;
    ASSERT_FALSE(run.trace.empty()) << c.what;
    EXPECT_EQ(run.trace.back().time, c.end) << c.what;
  }
}

// With transitions the time still runs from the end of each change.
TEST_F(PlayerStory, OwnTimesRunFromTheEndOfATransition) {
  ShowSpec spec;
  spec.flags |= SHOW_AUTO_ADVANCE | SHOW_TRANSITIONS | SHOW_FRAME_MODE;
  spec.effectMask = 1;
  spec.delay = 5;
  spec.pictures = NumberedPictures(3);
  spec.extras = {{1, 0, 0}, {2, 0, 0}, {0, 0, 0}};
  const ShowRun run = Play(Make(spec), "20000 key Escape\n");
  const std::vector<std::string> titles = run.titles();
  ASSERT_EQ(titles.size(), 3u);
  const uint64_t change = Time(titles[1]) - 1000;  // the transition's length in this build
  EXPECT_EQ(Time(titles[2]) - Time(titles[1]), 2000 + change);
  EXPECT_EQ(run.trace.back().time - Time(titles[2]), 5000u);
}

// Halfway through a change from blue to red: a wipe from the left shows red
// on the left and blue on the right, a cross-fade a mix everywhere.
TEST_F(PlayerStory, APictureOwnEffectIsUsedForTheChangeIntoIt) {
  const Bytes blue = SolidJpeg(64, 48, 0x0000FF), red = SolidJpeg(64, 48, 0xFF0000);
  ShowSpec spec;
  spec.flags |= SHOW_TRANSITIONS | SHOW_FRAME_MODE;
  spec.effectMask = 0x000001;  // fade only
  spec.pictures = {{"b0", "", blue}, {"r1", "", red}, {"b2", "", blue}, {"r3", "", red}};
  spec.extras = {{0, 0, 0}, {0, 0x000008, 0}, {0, 0, 0}, {0, 0x000010, 0}};  // wipe from the left, from the right
  const std::string show = Make(spec);
  std::string script;
  for (int i = 0; i < 3; ++i) {
    const uint64_t at = 1000 + 3000 * uint64_t(i);
    script += std::to_string(at) + " key Right\n" + SnapshotAt(at + 500, Path("mid" + std::to_string(i + 1) + ".png"));
  }
  const ShowRun run = Play(show, script + "12000 key Escape\n", "virtual:256x192x24");
  ASSERT_EQ(run.exitCode, 1) << run.err;
  struct Case {
    const char* what;
    uint32_t left, right;  // near these colours, or 0 for a mix
  } cases[] = {
      {"mid1.png", 0xFF0000, 0x0000FF},  // wipe from the left into red
      {"mid2.png", 0, 0},                // the set's fade into blue
      {"mid3.png", 0x0000FF, 0xFF0000},  // wipe from the right into red: red comes in on the right
  };
  for (const Case& c : cases) {
    Image shot;
    ASSERT_TRUE(ReadPng(Path(c.what), shot)) << c.what;
    const uint32_t left = shot.at(100, 96), right = shot.at(155, 96);
    if (c.left == 0) {
      EXPECT_FALSE(NearColour(left, 0xFF0000) || NearColour(left, 0x0000FF)) << c.what << std::hex << left;
      EXPECT_EQ(left, right) << c.what;
    } else {
      EXPECT_TRUE(NearColour(left, c.left)) << c.what << " left " << std::hex << left;
      EXPECT_TRUE(NearColour(right, c.right)) << c.what << " right " << std::hex << right;
    }
  }
}

}  // namespace
