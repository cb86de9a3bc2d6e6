// What the show tells the people watching it: the help panel that F1, ? and
// h open and the next key, click or wheel turn closes without doing
// anything else; the hint on the first picture of a show made with it; the
// pause mark in the corner opposite the caption while an auto-advancing show
// is paused. Each changes the screen only where it is drawn. A kiosk show
// takes no input at all: only its exit keys end it.
#include <gtest/gtest.h>

#include "show_fixture.h"
#include "slide_help.h"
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

// A few pictures of one colour, so that a change of picture alone leaves
// the screen as it was and only what the help draws differs.
ShowSpec HelpSpec() {
  ShowSpec spec;
  spec.flags |= SHOW_CAPTION;
  for (int i = 0; i < 3; ++i) spec.pictures.push_back({Numbered("e", i), "caption", SolidJpeg(800, 600, kPicture)});
  return spec;
}

// The panel is in the middle of the screen and large enough to read.
void ExpectPanel(const Box& changed, const char* what) {
  EXPECT_GT(changed.width(), kWidth / 3) << what;
  EXPECT_GT(changed.height(), kHeight / 4) << what;
  EXPECT_LE(std::abs(changed.left + changed.right - kWidth), 1) << what << ": centred";
  EXPECT_LE(std::abs(changed.top + changed.bottom - kHeight), 1) << what << ": centred";
}

TEST_F(PlayerWatching, F1QuestionMarkOrHOpenTheHelpAndTheNextKeyOnlyClosesIt) {
  struct Case {
    const char* open;
    const char* close;  // a key that would otherwise change the picture, the caption or end the show
  } cases[] = {
      {"key F1", "key Right"},
      {"char ?", "key Escape"},
      {"key H", "key I"},
      {"char h", "char q"},
      {"key F1", "key H"},
  };
  for (const Case& c : cases) {
    const std::string script = SnapshotAt(100, Path("before.png")) + "250 " + c.open + "\n" +
                               SnapshotAt(300, Path("open.png")) + "400 " + c.close + "\n" +
                               SnapshotAt(500, Path("closed.png")) + "600 key Right\n700 key Escape\n";
    const ShowRun run = Play(Make(HelpSpec()), script);
    SCOPED_TRACE(std::string(c.open) + ", then " + c.close);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.titles(), (std::vector<std::string>{"0 e0", "600 e1"})) << "the closing key did nothing else";
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.back().time, 700u);
    const Image before = Snapshot("before.png");
    ExpectPanel(Differences(before, Snapshot("open.png")), "opened");
    EXPECT_EQ(Differences(before, Snapshot("closed.png")).width(), 0) << "closed, caption still on";
  }
}

// A click closes the panel and is dropped whole: its release, and the
// second click of a double click, do nothing. A later click acts again.
TEST_F(PlayerWatching, AClickOrAWheelTurnOnlyClosesTheHelp) {
  struct Case {
    const char* close;
  } cases[] = {{"click left 500 400"},  {"click right 500 400"}, {"dblclick left 500 400"},
               {"click middle 500 400"}, {"dblclick middle 500 400"}, {"wheel 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.close);
    const std::string script = "100 key Right\n" + SnapshotAt(200, Path("before.png")) + "300 key F1\n" +
                               "400 " + c.close + "\n" + SnapshotAt(500, Path("closed.png")) +
                               "2000 click left 500 400\n3000 key Escape\n";
    const ShowRun run = Play(Make(HelpSpec()), script);
    EXPECT_EQ(run.titles(), (std::vector<std::string>{"0 e0", "100 e1", "2000 e0"}));
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.back().time, 3000u) << "only Escape ended the show";
    EXPECT_EQ(Differences(Snapshot("before.png"), Snapshot("closed.png")).width(), 0);
  }
}

// The hint sits at the top, away from the bottom caption, for a few
// seconds; a change of picture takes it away sooner; a show made without
// it (vorlix-pack --no-hint, and every show these tests make) has none.
TEST_F(PlayerWatching, TheFirstPictureShowsTheHintForAFewSecondsUnlessTheShowHasNone) {
  ShowSpec spec = HelpSpec();
  spec.hint = true;
  const std::string hinted = Make(spec, "hinted");
  const std::string plain = Make(HelpSpec(), "plain");
  Play(plain, SnapshotAt(100, Path("plain.png")) + "200 key Escape\n");
  Play(hinted, SnapshotAt(100, Path("hint.png")) + SnapshotAt(SLIDE_HINT_MS - 100, Path("still.png")) +
                   SnapshotAt(SLIDE_HINT_MS + 100, Path("gone.png")) + std::to_string(SLIDE_HINT_MS + 200) +
                   " key Escape\n");
  const Image image = Snapshot("plain.png");
  const Box hint = Differences(image, Snapshot("hint.png"));
  EXPECT_GT(hint.width(), 100) << "a line of text";
  EXPECT_LT(hint.bottom, kHeight / 8) << "at the top";
  EXPECT_LE(std::abs(hint.left + hint.right - kWidth), 1) << "centred";
  EXPECT_EQ(Differences(image, Snapshot("still.png")).width(), hint.width());
  EXPECT_EQ(Differences(image, Snapshot("gone.png")).width(), 0);

  Play(hinted, "1000 key Right\n" + SnapshotAt(1100, Path("next.png")) + "1200 key Escape\n");
  EXPECT_EQ(Differences(image, Snapshot("next.png")).width(), 0) << "the next picture has no hint";
}

// The keys held around `key` at `time`, as "keydown" lines and their releases.
std::string Combination(uint64_t time, const std::vector<std::string>& held, const std::string& key) {
  const std::string at = std::to_string(time) + " ";
  std::string script;
  for (const std::string& k : held) script += at + "keydown " + k + "\n";
  script += at + "key " + key + "\n";
  for (const std::string& k : held) script += at + "keyup " + k + "\n";
  return script;
}

// A kiosk show as the player alone makes it: the header says neither
// auto-advance nor loop, and the pictures change through a transition.
ShowSpec KioskSpec() {
  ShowSpec spec;
  spec.flags |= SHOW_TRANSITIONS | SHOW_FRAME_MODE | SHOW_CAPTION;
  spec.effectMask = 1;
  spec.delay = 1.0f;
  spec.extensionFlags = EXTENSION_KIOSK;
  spec.hint = true;  // a kiosk show has none anyway
  spec.pictures = NumberedPictures(3, 320, 240);
  return spec;
}

// Every input a passer-by could give, between and during changes, does
// nothing: the show runs, loops and looks exactly as the same show left
// alone, the cursor stays hidden from the start, and the exit keys end it.
TEST_F(PlayerWatching, AKioskShowIgnoresEveryInputAndLoops) {
  const std::string show = Make(KioskSpec());
  const std::string exit = Combination(9000, {"Control", "Alt"}, "Q");
  const ShowRun alone = Play(show, SnapshotAt(4500, Path("alone.png")) + exit);
  std::string script;
  const char* inputs[] = {"key Escape", "key Q", "dblclick left 300 300", "click middle 300 300",
                          "click left 300 300", "click right 300 300", "wheel 1", "wheel -1", "key Space",
                          "key F1", "char ?", "char i", "key Right", "key End", "alt+key F4", "move 10 10"};
  uint64_t time = 300;
  for (const char* input : inputs) {
    script += std::to_string(time) + " " + input + "\n";
    time += 270;  // some between changes, some during the transitions
  }
  const ShowRun pressed = Play(show, script + SnapshotAt(4500, Path("pressed.png")) + exit);
  EXPECT_EQ(pressed.exitCode, 1);
  EXPECT_EQ(pressed.titles(), alone.titles());
  ASSERT_GE(alone.titles().size(), 5u) << "it advanced by itself and went round";
  EXPECT_EQ(alone.titles()[3].substr(alone.titles()[3].find(' ') + 1), "e0") << "and looped";
  ASSERT_FALSE(pressed.trace.empty());
  const uint64_t end = pressed.trace.back().time;
  EXPECT_GE(end, 9000u);
  EXPECT_LT(end, 9100u) << "the exit keys end it at once";
  EXPECT_EQ(pressed.events("cursor"),
            (std::vector<std::string>{"0 cursor hidden", std::to_string(end) + " cursor shown"}));
  EXPECT_EQ(pressed.events("screensaver"),
            (std::vector<std::string>{"0 screensaver off", std::to_string(end) + " screensaver on"}));
  EXPECT_EQ(Differences(Snapshot("alone.png"), Snapshot("pressed.png")).width(), 0);
}

// Only the exact combination ends the show, between changes and during one;
// the author may choose another.
TEST_F(PlayerWatching, OnlyTheKioskExitKeysEndTheShow) {
  struct Case {
    const char* what;
    uint32_t exit;
    std::string keys;
    bool ends;
  } cases[] = {
      {"ctrl+alt+q, the default", 0, Combination(500, {"Control", "Alt"}, "Q"), true},
      {"ctrl+alt+q during a change", 0, Combination(1500, {"Control", "Alt"}, "Q"), true},
      {"ctrl+q", 0, Combination(500, {"Control"}, "Q"), false},
      {"ctrl+alt+shift+q", 0, Combination(500, {"Control", "Alt", "Shift"}, "Q"), false},
      {"ctrl+shift+x, chosen", KEYS_CONTROL | KEYS_SHIFT | 'X', Combination(500, {"Control", "Shift"}, "X"), true},
      {"ctrl+alt+q when another is chosen", KEYS_CONTROL | KEYS_SHIFT | 'X',
       Combination(500, {"Control", "Alt"}, "Q"), false},
  };
  for (const Case& c : cases) {
    ShowSpec spec = KioskSpec();
    spec.kioskExit = c.exit;
    const ShowRun run = Play(Make(spec), c.keys + Combination(6000, {"Control", "Shift"}, "X") +
                                             Combination(7000, {"Control", "Alt"}, "Q"));
    EXPECT_EQ(run.exitCode, 1) << c.what;
    ASSERT_FALSE(run.trace.empty()) << c.what;
    const uint64_t end = run.trace.back().time;
    if (c.ends)
      EXPECT_LT(end, 1600u) << c.what;
    else
      EXPECT_GE(end, 6000u) << c.what;
  }
}

}  // namespace
