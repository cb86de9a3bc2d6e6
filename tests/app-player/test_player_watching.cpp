// What the show tells the people watching it: the pause mark in the corner
// opposite the caption while an auto-advancing show is paused, with nothing
// else on screen changed.
#include <gtest/gtest.h>

#include "show_fixture.h"
#include "view/overlay.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr uint32_t kPicture = 0x2040C0, kMarkFill = 0xFF0000, kMarkText = 0xFFFFFF;

class PlayerWatching : public ::testing::Test, public ShowFixture {
 protected:
  Image Snapshot(const std::string& name) {
    Image image;
    EXPECT_TRUE(ReadPng(Path(name), image)) << name;
    return image;
  }
  // A full-screen auto-advancing show of large pictures; the caption is not
  // shown, but its place decides where the mark goes. Red fill, white text.
  ShowSpec PausableSpec(int position) {
    ShowSpec spec;
    spec.flags |= SHOW_AUTO_ADVANCE;
    spec.delay = 5.0f;
    spec.caption.textColour = 0x00FFFFFF;
    spec.caption.backgroundColour = 0x000000FF;
    spec.caption.position = position;
    for (int i = 0; i < 3; ++i) spec.pictures.push_back({Numbered("e", i), "", SolidJpeg(800, 600, kPicture)});
    return spec;
  }
};

// The pixels at which two snapshots differ, as the smallest box holding them.
Box Differences(const Image& a, const Image& b) {
  Box box{a.width, a.height, 0, 0};
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        box.left = std::min(box.left, x), box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
      }
  return box.right == 0 ? Box{} : box;
}

TEST_F(PlayerWatching, APausedShowShowsTheMarkOppositeTheCaptionAndResumingTakesItAway) {
  struct Case {
    int position;
    bool right, bottom;  // the corner the mark is expected in
  } cases[] = {
      {7, true, false},   // caption bottom centre: top right
      {0, true, true},    // top left: bottom right
      {8, false, false},  // bottom right: top left
      {5, false, true},   // middle right: bottom left
  };
  for (const Case& c : cases) {
    const std::string at = std::to_string(c.position);
    const ShowRun run = Play(Make(PausableSpec(c.position)),
                             SnapshotAt(1000, Path("running" + at + ".png")) + "1100 key Space\n" +
                                 SnapshotAt(1200, Path("paused" + at + ".png")) + "2000 key Space\n" +
                                 SnapshotAt(2050, Path("resumed" + at + ".png")) + "2500 key Escape\n",
                             "virtual:1024x768x32");
    EXPECT_EQ(run.titles(), (std::vector<std::string>{"0 e0", "2100 e1"})) << c.position << ": resumed 100 ms later";
    const Image running = Snapshot("running" + at + ".png"), paused = Snapshot("paused" + at + ".png");
    const Image resumed = Snapshot("resumed" + at + ".png");
    EXPECT_EQ(Differences(running, resumed).width(), 0) << c.position << ": resuming takes the mark away";
    const RECT mark = PauseMarkRect(kWidth, kHeight, c.position);
    const Box changed = Differences(running, paused);
    EXPECT_EQ(changed.left, mark.left) << c.position << ": only the mark's square changes";
    EXPECT_EQ(changed.top, mark.top) << c.position;
    EXPECT_EQ(changed.right, mark.right) << c.position;
    EXPECT_EQ(changed.bottom, mark.bottom) << c.position;
    EXPECT_EQ(mark.left > kWidth / 2, c.right) << c.position;
    EXPECT_EQ(mark.top > kHeight / 2, c.bottom) << c.position;
    EXPECT_GE(mark.right - mark.left, 24) << c.position << ": large enough to be seen";
    const Box fill = FindColour(paused, kMarkFill), bars = FindColour(paused, kMarkText);
    EXPECT_EQ(fill.left, mark.left + 1) << c.position << ": the box in the caption's background colour";
    EXPECT_GT(bars.width(), 0) << c.position << ": the bars in the caption's text colour";
  }
}

// A show without auto-advance has nothing to pause: Space goes forward and
// no mark appears.
TEST_F(PlayerWatching, SpaceInAShowWithoutAutoAdvanceShowsNoMark) {
  ShowSpec spec = PausableSpec(7);
  spec.flags &= ~uint32_t(SHOW_AUTO_ADVANCE);
  spec.pictures[1].jpeg = spec.pictures[0].jpeg;
  Play(Make(spec), SnapshotAt(100, Path("first.png")) + "200 key Space\n" + SnapshotAt(300, Path("second.png")) +
                       "400 key Escape\n");
  EXPECT_EQ(Differences(Snapshot("first.png"), Snapshot("second.png")).width(), 0);
}

}  // namespace
