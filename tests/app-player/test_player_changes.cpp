// Requests that arrive while a picture change runs, as a user gives them:
// a held key (its repeat) keeps the player's memory and stack those of one
// change and ends on the last picture asked for; quick presses, the wheel
// and keys during a change leave the screen, the title, the caption and the
// position on one picture; Space during a change pauses or resumes as it
// does between changes; a click that cuts a change short does nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/virtual/virtual_screen.h"
#include "show_fixture.h"
#include "slide_start.h"
#include "tests/support/parent_window.h"

namespace {

// The colour NumberedPictures gives entry i.
uint32_t EntryColour(int i) { return uint32_t(40 * (i + 1) % 256) << 16 | uint32_t(255 - 30 * i % 256) << 8 | 0x40; }

std::vector<std::string> Names(const ShowRun& run) {
  std::vector<std::string> names;
  for (const std::string& title : run.titles()) names.push_back(title.substr(title.find(' ') + 1));
  return names;
}

uint64_t Time(const std::string& title) { return std::stoull(title.substr(0, title.find(' '))); }

// The snapshot at `path`, empty when there is none.
Image Snapshot(const std::string& path) {
  Image image;
  if (!ReadPng(path, image)) return Image{};
  return image;
}

// The entry whose colour fills the middle of the snapshot, or -1.
int EntryOnScreen(const Image& image, int count) {
  if (image.width == 0) return -1;
  for (int i = 0; i < count; ++i)
    if (NearColour(image.at(image.width / 2, image.height / 2), EntryColour(i))) return i;
  return -1;
}

class PlayerChanges : public ::testing::Test, public ShowFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(TransitionsAnimate()) << "a change through a transition must take time"; }
};

// Key repeat of a held Right: a press every 33 ms for ten seconds, each one
// arriving while the change asked for by the one before still runs.
TEST_F(PlayerChanges, AHeldKeyNeitherPilesUpChangesNorLosesTheLastOne) {
  ShowSpec spec = FadingSpec(3);
  spec.flags |= SHOW_LOOP;
  spec.pictures = NumberedPictures(3, 320, 240);
  const std::string show = Make(spec);
  const int presses = 300;
  std::string held;
  for (int i = 0; i < presses; ++i) held += std::to_string(100 + 33 * i) + " keydown Right\n";
  const uint64_t released = 100 + 33 * presses;
  held += std::to_string(released) + " keyup Right\n";
  const std::string ending = SnapshotAt(released + 3000, Path("held.png")) + std::to_string(released + 3500) +
                             " key Escape\n";
  long quietKb = 0, heldKb = 0;
  const ShowRun quiet = PlayMeasuringMemory(show, ending, "virtual:320x240x32", &quietKb);
  const ShowRun run = PlayMeasuringMemory(show, held + ending, "virtual:320x240x32", &heldKb);
  EXPECT_EQ(quiet.exitCode, 1);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  ASSERT_GT(quietKb, 0);
  EXPECT_LE(heldKb, 2 * quietKb) << "peak kilobytes with the key held, against " << quietKb << " without keys";
  const std::vector<std::string> names = Names(run);
  ASSERT_FALSE(names.empty());
  const int last = presses % 3;
  EXPECT_EQ(names.back(), Numbered("e", last)) << "each press moved on one picture";
  EXPECT_EQ(names.size(), size_t(presses + 1));
  const Image image = Snapshot(Path("held.png"));
  EXPECT_EQ(EntryOnScreen(image, 3), last);
}

// After each sequence, the picture on screen, the last title and the
// position (seen from where the next Right leads) agree.
TEST_F(PlayerChanges, RequestsDuringAChangeEndOnTheLastPictureAskedFor) {
  struct Case {
    const char* what;
    const char* commands;  // from 300 on, while the first change (100 to 1100) runs
    int last;
  } cases[] = {
      {"three quick presses", "300 key Right\n500 key Right\n", 3},
      {"a key, then the wheel", "300 wheel -1\n", 2},
      {"a key, then End and back", "300 key End\n400 key Left\n", 4},
      {"a key, then back", "300 key Left\n", 0},
      {"a key, then Page Down and Home", "300 key PageDown\n400 key Home\n", 0},
  };
  const std::string show = Make(FadingSpec(6));
  for (const Case& c : cases) {
    const std::string snapshot = Path("requests.png");
    std::remove(snapshot.c_str());
    const std::string script = std::string("100 key Right\n") + c.commands + SnapshotAt(4000, snapshot) +
                               "6000 key Right\n9000 key Escape\n";
    const ShowRun run = Play(show, script);
    const std::vector<std::string> titles = run.titles();
    ASSERT_GE(titles.size(), 3u) << c.what;
    EXPECT_EQ(titles[titles.size() - 2].substr(titles[titles.size() - 2].find(' ') + 1), Numbered("e", c.last))
        << c.what;
    EXPECT_LT(Time(titles[titles.size() - 2]), 4000u) << c.what;
    EXPECT_EQ(EntryOnScreen(Snapshot(snapshot), 6), c.last) << c.what;
    EXPECT_EQ(titles.back().substr(titles.back().find(' ') + 1), Numbered("e", c.last + 1))
        << c.what << ": on from the picture on screen";
  }
}

// The wheel's rule: a turn during a change that a wheel turn asked for (at
// once or put off) is dropped, one during any other change is put off like
// a key; a key during a wheel's change is put off as always.
TEST_F(PlayerChanges, AWheelTurnDuringAChangeTheWheelStartedIsDropped) {
  struct Case {
    const char* what;
    const char* commands;  // the first change runs from 100 to 1100
    int last;
  } cases[] = {
      {"the wheel, then the wheel", "100 wheel -1\n300 wheel -1\n500 wheel -1\n", 1},
      {"the wheel, then a key", "100 wheel -1\n300 key Right\n", 2},
      {"a key, then the wheel twice", "100 key Right\n300 wheel -1\n500 wheel -1\n", 2},
      {"the wheel, a key, the wheel", "100 wheel -1\n300 key Right\n500 wheel -1\n", 3},
  };
  const std::string show = Make(FadingSpec(6));
  for (const Case& c : cases) {
    const std::string snapshot = Path("wheel.png");
    std::remove(snapshot.c_str());
    const ShowRun run = Play(show, std::string(c.commands) + SnapshotAt(4000, snapshot) + "9000 key Escape\n");
    const std::vector<std::string> titles = run.titles();
    ASSERT_FALSE(titles.empty()) << c.what;
    EXPECT_EQ(titles.back().substr(titles.back().find(' ') + 1), Numbered("e", c.last)) << c.what;
    EXPECT_EQ(EntryOnScreen(Snapshot(snapshot), 6), c.last) << c.what;
  }
}

// The caption on screen is the one of the picture on screen: the screen
// after two quick presses is the screen of a show that went to that picture
// one press at a time.
TEST_F(PlayerChanges, TheCaptionBelongsToThePictureOnScreen) {
  ShowSpec spec = FadingSpec(4);
  spec.flags |= SHOW_CAPTION;
  const std::string show = Make(spec);
  Play(show, "100 key Right\n300 key Right\n" + SnapshotAt(4000, Path("quick.png")) + "4500 key Escape\n");
  const Image quick = Snapshot(Path("quick.png"));
  const int shown = EntryOnScreen(quick, 4);
  ASSERT_GE(shown, 0);
  std::string slow;
  for (int i = 0; i < shown; ++i) slow += std::to_string(100 + 2000 * i) + " key Right\n";
  const uint64_t at = 100 + 2000 * uint64_t(shown) + 1500;
  Play(show, slow + SnapshotAt(at, Path("slow.png")) + std::to_string(at + 500) + " key Escape\n");
  const Image reference = Snapshot(Path("slow.png"));
  ASSERT_EQ(quick.width, reference.width);
  int differ = 0;
  for (int y = 0; y < quick.height; ++y)
    for (int x = 0; x < quick.width; ++x) differ += quick.at(x, y) != reference.at(x, y);
  EXPECT_EQ(differ, 0) << "entry " << shown << " on screen";
}

// Auto-advance every 2 s; each change fades for a second.
TEST_F(PlayerChanges, SpaceDuringAChangePausesAndResumesAsBetweenChanges) {
  ShowSpec spec = FadingSpec(5);
  spec.flags |= SHOW_AUTO_ADVANCE;
  spec.delay = 2.0f;
  const std::string show = Make(spec);
  {
    SCOPED_TRACE("pause during the change to e1");
    const ShowRun run = Play(show, "2300 key Space\n9000 key Escape\n");
    EXPECT_EQ(Names(run), (std::vector<std::string>{"e0", "e1"}));
    ASSERT_EQ(run.titles().size(), 2u);
    EXPECT_GE(Time(run.titles()[1]), 3000u) << "the change itself ran to its end";
  }
  {
    SCOPED_TRACE("resume during a change asked for while paused");
    const ShowRun run = Play(show, "500 key Space\n1000 key Right\n1300 key Space\n4500 key Escape\n");
    EXPECT_EQ(Names(run), (std::vector<std::string>{"e0", "e1", "e2"}));
    ASSERT_EQ(run.titles().size(), 3u);
    const uint64_t e1 = Time(run.titles()[1]), e2 = Time(run.titles()[2]);
    EXPECT_GE(e1, 2000u);
    EXPECT_GE(e2 - e1, 1100u) << "the next change starts 100 ms after this one ends";
    EXPECT_LE(e2 - e1, 1200u);
  }
  {
    SCOPED_TRACE("pause and resume during one change");
    const ShowRun run = Play(show, "2300 key Space\n2600 key Space\n4500 key Escape\n");
    EXPECT_EQ(Names(run), (std::vector<std::string>{"e0", "e1", "e2"}));
    ASSERT_EQ(run.titles().size(), 3u);
    EXPECT_LE(Time(run.titles()[2]) - Time(run.titles()[1]), 1200u);
  }
}

// Several requests within the change from e0 to e1 (2000 to 3000) of a show
// that advances every 2 s: the show goes on exactly as if each request had
// come between changes. A resume arms the short resume wait, a go-to finds
// the timer running or stopped and re-arms it with the show's delay or
// leaves it stopped, and a pause stops it.
TEST_F(PlayerChanges, RequestsWithinOneChangeKeepTheTimingOfRequestsBetweenChanges) {
  ShowSpec spec = FadingSpec(6);
  spec.flags |= SHOW_AUTO_ADVANCE;
  spec.delay = 2.0f;
  const std::string show = Make(spec);
  struct Case {
    const char* what;
    const char* commands;
    std::vector<std::string> names;  // the first pictures the show reaches
    bool paused;                     // and then no other
    uint64_t lowest, highest;        // else the wait from the last but one of them to the last
  } cases[] = {
      {"pause, resume, then Right: the delay after the Right", "2200 key Space\n2400 key Space\n2600 key Right\n",
       {"e0", "e1", "e2", "e3"}, false, 2900, 3300},
      {"pause, then Right: paused after it", "2200 key Space\n2600 key Right\n", {"e0", "e1", "e2"}, true, 0, 0},
      {"Right, then pause: the pause holds", "2200 key Right\n2400 key Space\n", {"e0", "e1", "e2"}, true, 0, 0},
      {"pause, Right, resume: the resume wait", "2200 key Space\n2400 key Right\n2600 key Space\n",
       {"e0", "e1", "e2", "e3"}, false, 1100, 1250},
      {"pause, resume, pause, Right: still paused",
       "2200 key Space\n2300 key Space\n2400 key Space\n2600 key Right\n", {"e0", "e1", "e2"}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ShowRun run = Play(show, std::string(c.commands) + "9000 key Escape\n");
    const std::vector<std::string> titles = run.titles(), names = Names(run);
    if (c.paused) {
      EXPECT_EQ(names, c.names);
      continue;
    }
    ASSERT_GE(names.size(), c.names.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + c.names.size()), c.names);
    const size_t last = c.names.size() - 1;
    const uint64_t wait = Time(titles[last]) - Time(titles[last - 1]);
    EXPECT_GE(wait, c.lowest);
    EXPECT_LE(wait, c.highest);
  }
}

// A wipe cut short by a second key: the change that follows starts from the
// picture the cut change installed, so the part of the screen its own wipe
// has not reached yet shows that picture, not the one from before it.
TEST_F(PlayerChanges, TheChangeAfterACutShortChangeStartsFromThePictureItInstalled) {
  struct Case {
    const char* what;
    uint32_t effect;
    bool horizontal;  // the wipe moves along x
  } cases[] = {{"wipe from the left", 0x000008, true}, {"wipe from the top", 0x000020, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowSpec spec = FadingSpec(3);
    spec.effectMask = c.effect;
    spec.pictures = NumberedPictures(3, 320, 240);
    const std::string snapshot = Path("after-cut.png");
    std::remove(snapshot.c_str());
    // The change to e1 runs from 100; the key at 300 cuts it short and the
    // change to e2 runs from about 300 to 1300.
    const ShowRun run = Play(Make(spec), "100 key Right\n300 key Right\n" + SnapshotAt(700, snapshot) +
                                             "3000 key Escape\n", "virtual:320x240x32");
    EXPECT_EQ(Names(run), (std::vector<std::string>{"e0", "e1", "e2"}));
    const Image image = Snapshot(snapshot);
    ASSERT_EQ(image.width, 320);
    int reached = 0, notReached = 0, wrong = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const int along = c.horizontal ? x * 240 / 320 : y;  // 0..239 along the wipe
        const uint32_t pixel = image.at(x, y);
        if (along < 24) reached += NearColour(pixel, EntryColour(2));
        else if (along >= 216) notReached += NearColour(pixel, EntryColour(1));
        if (!NearColour(pixel, EntryColour(1)) && !NearColour(pixel, EntryColour(2))) ++wrong;
      }
    EXPECT_EQ(reached, 24 * 320) << "the wipe has uncovered its first tenth with e2";
    EXPECT_EQ(notReached, 24 * 320) << "the last tenth still shows e1";
    EXPECT_EQ(wrong, 0) << "pixels of neither e1 nor e2 (e0 is from before the cut change)";
  }
}

// The first change runs from 100 to 1100; a later right click must still work.
TEST_F(PlayerChanges, AClickThatCutsAChangeShortDoesNothingElse) {
  struct Case {
    const char* what;
    const char* commands;
  } cases[] = {
      {"a right click during the change", "300 press right 500 400\n400 release right 500 400\n"},
      {"a left click during the change", "300 press left 500 400\n400 release left 500 400\n"},
      {"a right press held past the change", "300 press right 500 400\n1500 release right 500 400\n"},
      {"a right press before, released during", "50 press right 500 400\n300 release right 500 400\n"},
      {"a left press before, released during", "50 press left 500 400\n300 release left 500 400\n"},
  };
  const std::string show = Make(FadingSpec(5));
  for (const Case& c : cases) {
    const std::string script = std::string("100 key Right\n") + c.commands +
                               "3000 click right 500 400\n6000 key Escape\n";
    const ShowRun run = Play(show, script);
    EXPECT_EQ(Names(run), (std::vector<std::string>{"e0", "e1", "e2"})) << c.what;
    ASSERT_EQ(run.titles().size(), 3u) << c.what;
    EXPECT_LT(Time(run.titles()[1]), 1000u) << c.what << ": the click cut the change short";
    EXPECT_GE(Time(run.titles()[2]), 3000u) << c.what << ": and a later click works as ever";
  }
}

// In process, to see the stack: a probe on a window of its own reads how
// deep the stack is each time its timer is dispatched, which a running
// transition does between its steps. With requests carried out one after
// another, the depth while the key is held stays what it is at the first
// change.
LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
uintptr_t g_deepest = 0;
int g_titles = 0;
HWND g_slide = nullptr;
char g_lastTitle[64] = "";
uintptr_t g_deepestEarly = 0;
DWORD g_earlyUntil = 0;  // the probes up to this tick count are the early ones
constexpr int kPresses = 200;

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TIMER) return DefWindowProcA(window, message, wParam, lParam);
  const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (g_deepest == 0 || here < g_deepest) g_deepest = here;
  const bool early = GetTickCount() <= g_earlyUntil;
  if (early && (g_deepestEarly == 0 || here < g_deepestEarly)) g_deepestEarly = here;
  char title[64] = "";
  if (g_slide) GetWindowTextA(g_slide, title, sizeof title);
  if (strcmp(title, g_lastTitle) != 0) {
    ++g_titles;
    strcpy(g_lastTitle, title);
  }
  return 0;
}

struct Probing {
  vorlix::VirtualScreen* screen;
  HWND probe;
};

// The probe's timer and the held key, set up once the slideshow window exists.
void StartProbing(HWND window, void* context) {
  const Probing& probing = *static_cast<const Probing*>(context);
  SetFocus(window);
  g_slide = window;
  SetTimer(probing.probe, 1, 7, nullptr);
  const uint64_t start = probing.screen->now();
  vorlix::InputEvent key;
  key.kind = vorlix::InputEvent::Kind::keyDown;
  key.virtualKey = VK_RIGHT;
  for (int i = 0; i < kPresses; ++i) probing.screen->schedule(start + 100 + 33 * uint64_t(i), key);
  key.virtualKey = VK_ESCAPE;
  probing.screen->schedule(start + 100 + 33 * uint64_t(kPresses) + 2000, key);
  g_deepest = g_deepestEarly = 0;
  g_earlyUntil = GetTickCount() + 100 + 33 * 10;
}

TEST(SlideChangesInProcess, AHeldKeyKeepsTheStackOfOneChange) {
  vorlix::VirtualScreen& screen = vorlix::UseVirtualScreen(160, 120, 32);
  ShowSpec spec = FadingSpec(3);
  spec.flags |= SHOW_LOOP;
  spec.pictures = NumberedPictures(3, 16, 12);
  for (ShowPicture& picture : spec.pictures) picture.caption.clear();
  spec.hint = true;  // as a show packed for people: no extension block
  const PayloadFile payload(spec);
  ASSERT_TRUE(payload.ok());

  HWND probe = CreateParentWindow("SlideChangesProbe", ProbeProc, 1, 1, WS_POPUP);
  ASSERT_NE(probe, nullptr);
  Probing probing{&screen, probe};
  SlideStartOptions options = payload.Options(true);
  options.windowMade = StartProbing;
  options.context = &probing;
  SlideStarted started;
  ASSERT_EQ(SlideStart(options, &started), SLIDE_START_OK);
  EXPECT_FALSE(IsWindow(started.window));
  DestroyWindow(probe);
  ASSERT_NE(g_deepestEarly, 0u);
  EXPECT_GE(g_titles, kPresses) << "each press changed the picture";
  EXPECT_LE(g_deepestEarly - g_deepest, 1024u) << "bytes of stack the held key added after its first presses";
}

}  // namespace
