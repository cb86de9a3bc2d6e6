// The engine around the effects: the choice of effect in turn from the
// enabled set, the first picture shown at once, the one-second duration with
// other messages handled meanwhile, the messages that cut a transition short
// (and are kept from the windows), a view destroyed mid-transition and a
// picture handed over while a transition runs, which is refused.
#include <algorithm>
#include <cstdlib>

#include "transition/effects.h"
#include "transition/run_transition.h"
#include "transition_fixture.h"

namespace transitiontest {
namespace {

using vorlix::InputEvent;
using vorlix::MouseButton;

TEST(TransitionChoice, TakesEnabledEffectsInTurn) {
  const struct {
    uint32_t effects;
    std::vector<int> order;
  } cases[] = {
      {EFFECT_FADE | EFFECT_SLIDE_FROM_TOP, {0, 2, 0, 2, 0}},
      {EFFECT_FADE, {0, 0, 0}},
      {EFFECT_STRIPS, {11, 11}},
      {EFFECT_CROSS_OUT | EFFECT_WIPE_FROM_LEFT | EFFECT_TILES_ROWS, {3, 16, 23, 3, 16}},
      {0x80000001u, {0, 31, 0, 31, 0}},  // the highest bit wraps around to the lowest
      {0x03000000u, {24, 25, 24}},       // bits that name no effect still take their turn
  };
  for (const auto& c : cases) {
    CBmp view;
    view.effects = c.effects;
    std::vector<int> order;
    for (size_t i = 0; i < c.order.size(); ++i) order.push_back(TransitionChooseEffect(&view));
    EXPECT_EQ(order, c.order) << std::hex << c.effects;
  }
  CBmp none;
  EXPECT_EQ(TransitionChooseEffect(&none), -1);
}

class Engine : public TransitionFixture {
 protected:
  void SetUp() override { Open(32); }

  // Shows the first picture; it must appear at once.
  void ShowFirst(const Shown& first) {
    const DWORD start = GetTickCount();
    ASSERT_EQ(CBmpSetBitmapTransition(view, MakePicture(first.width, first.height, first.colour), 1), 0);
    EXPECT_EQ(GetTickCount(), start) << "the first picture has nothing to animate from";
    Pump();
    ASSERT_EQ(Differences(screen->capture(), first), "");
  }
  // Runs one transition to `next`; returns its result and stores its virtual duration.
  int Change(const Shown& next) {
    const DWORD start = GetTickCount();
    const int result = CBmpSetBitmapTransition(view, MakePicture(next.width, next.height, next.colour), 1);
    elapsed = GetTickCount() - start;
    return result;
  }
  // True when the screen shows a colour neither picture has: the fade's mixing.
  bool ShowsMix() const {
    const vorlix::ScreenPixels pixels = screen->capture();
    for (uint32_t rgb : pixels.rgb) {
      const COLORREF c = AsColour(rgb);
      if (c != kOutside && c != kBackground && c != kRed && c != kWhite && c != kBlue && c != kBlack) return true;
    }
    return false;
  }

  const Shown first{400, 300, Checks(kRed, kWhite)};
  const Shown second{240, 160, Checks(kBlue, kBlack)};
  DWORD elapsed = 0;
};

TEST_F(Engine, EffectsAlternateAndSettingTheSetStartsAgain) {
  CBmpSetEffects(view, EFFECT_FADE | EFFECT_SLIDE_FROM_TOP);
  ShowFirst(first);
  std::vector<bool> faded;
  const Shown* pictures[] = {&second, &first, &second};
  for (const Shown* next : pictures) {
    bool mixed = false;
    StartProbe(97, [&] { mixed |= ShowsMix(); });
    EXPECT_EQ(Change(*next), TRANSITION_DONE);
    StopProbe();
    faded.push_back(mixed);
    Pump();
  }
  EXPECT_EQ(faded, (std::vector<bool>{true, false, true}));
  CBmpSetEffects(view, EFFECT_FADE | EFFECT_SLIDE_FROM_TOP);
  bool mixed = false;
  StartProbe(97, [&] { mixed |= ShowsMix(); });
  Change(first);
  StopProbe();
  EXPECT_TRUE(mixed) << "a new effect set starts at its lowest effect";
}

TEST_F(Engine, LastsAboutOneSecondAndHandlesOtherMessages) {
  CBmpSetEffects(view, EFFECT_WIPE_FROM_LEFT);
  ShowFirst(first);
  int probes = 0, paintingSuspended = 0;
  StartProbe(50, [&] {
    ++probes;
    paintingSuspended += object()->inTransition != 0;
  });
  EXPECT_EQ(Change(second), TRANSITION_DONE);
  StopProbe();
  EXPECT_GE(elapsed, 1000u);
  EXPECT_LE(elapsed, 1100u);
  EXPECT_GE(probes, 18) << "timer messages are dispatched between steps";
  EXPECT_EQ(paintingSuspended, probes);
  EXPECT_EQ(object()->inTransition, 0);
}

TEST_F(Engine, BitsWithoutAnEffectLeaveTheScreenForOneSecond) {
  CBmpSetEffects(view, 0xFF000000u);
  ShowFirst(first);
  std::string changed;
  StartProbe(47, [&] {
    if (changed.empty()) changed = Differences(screen->capture(), first);
  });
  EXPECT_EQ(Change(second), TRANSITION_DONE);
  StopProbe();
  EXPECT_EQ(changed, "");
  EXPECT_GE(elapsed, 1000u);
  Pump();
  EXPECT_EQ(Differences(screen->capture(), second), "");
}

TEST_F(Engine, WithoutEffectsOrInFrameModeThePictureChangesAtOnce) {
  ShowFirst(first);  // effects 0
  DWORD start = GetTickCount();
  EXPECT_EQ(CBmpSetBitmapTransition(view, MakePicture(second.width, second.height, second.colour), 1), 0);
  EXPECT_EQ(GetTickCount(), start);
  Pump();
  EXPECT_EQ(Differences(screen->capture(), second), "");

  CBmpSetEffects(view, EFFECT_FADE);
  CBmpSetRenderMode(view, 1, 0);
  start = GetTickCount();
  CBmpSetBitmap(view, MakePicture(first.width, first.height, first.colour), 1, 1);
  EXPECT_EQ(GetTickCount(), start);
  Pump();
  EXPECT_EQ(Differences(screen->capture(), first), "");
}

// A message posted to the view 300 ms into the transition.
struct Interruption {
  const char* name;
  UINT message;
  WPARAM wParam;
  int result;  // TRANSITION_DONE: the message is handled and the transition goes on
};

std::vector<int>* g_notified = nullptr;
int Notified(CBmpNotify* n) {
  if (g_notified) g_notified->push_back(n->code);
  return 0;
}

TEST_F(Engine, MessagesThatCutTheTransitionShort) {
  const Interruption cases[] = {
      {"escape down", WM_KEYDOWN, VK_ESCAPE, TRANSITION_CLOSE},
      {"escape up", WM_KEYUP, VK_ESCAPE, TRANSITION_CLOSE},
      {"left double click", WM_LBUTTONDBLCLK, 0, TRANSITION_CLOSE},
      // Releases first: once a press has ended a transition, its release
      // ends no other (tested with real clicks below).
      {"left up", WM_LBUTTONUP, 0, TRANSITION_SKIP},
      {"right up", WM_RBUTTONUP, 0, TRANSITION_SKIP},
      {"left down", WM_LBUTTONDOWN, MK_LBUTTON, TRANSITION_SKIP},
      {"right down", WM_RBUTTONDOWN, MK_RBUTTON, TRANSITION_SKIP},
      {"other key", WM_KEYDOWN, 'A', TRANSITION_DONE},
      {"middle down", WM_MBUTTONDOWN, MK_MBUTTON, TRANSITION_DONE},
  };
  std::vector<int> notified;
  g_notified = &notified;
  CBmpSetNotify(view, Notified, nullptr);
  CBmpSetEffects(view, EFFECT_BOX_OUT);
  ShowFirst(first);
  bool even = true;
  for (const Interruption& c : cases) {
    SCOPED_TRACE(c.name);
    const Shown& next = even ? second : first;
    even = !even;
    bool posted = false;
    DWORD postedAt = 0;
    StartProbe(300, [&] {
      if (posted) return;
      posted = true;
      postedAt = GetTickCount();
      PostMessageA(view, c.message, c.wParam, MAKELPARAM(100, 100));
    });
    const DWORD start = GetTickCount();
    EXPECT_EQ(Change(next), c.result);
    StopProbe();
    ASSERT_TRUE(posted);
    if (c.result != TRANSITION_DONE) {
      EXPECT_LE(GetTickCount() - postedAt, 15u) << "ends within the step";
      EXPECT_LT(elapsed, 400u);
    } else {
      EXPECT_GE(GetTickCount() - start, 1000u);
    }
    ASSERT_NE(object()->frame, nullptr);
    EXPECT_EQ(object()->frame->width, next.width) << "the new frame is installed either way";
    Pump();
    EXPECT_EQ(Differences(screen->capture(), next), "");
    if (c.result != TRANSITION_DONE) {
      EXPECT_EQ(notified, std::vector<int>{}) << "the ending message never reaches the view";
    }
    notified.clear();
  }
  g_notified = nullptr;
}

TEST_F(Engine, RealEscapeAndClickAreKeptFromTheWindows) {
  std::vector<int> notified;
  g_notified = &notified;
  CBmpSetNotify(view, Notified, nullptr);
  CBmpSetEffects(view, EFFECT_FADE);
  ShowFirst(first);

  InputEvent key;
  key.kind = InputEvent::Kind::keyDown;
  key.virtualKey = VK_ESCAPE;
  screen->schedule(GetTickCount() + 250, key);
  EXPECT_EQ(Change(second), TRANSITION_CLOSE);
  EXPECT_LT(elapsed, 300u);
  EXPECT_EQ(ParentKeys(), std::vector<UINT>{}) << "the Escape that ended the transition";

  InputEvent press;
  press.kind = InputEvent::Kind::buttonDown;
  press.button = MouseButton::left;
  press.x = 300;
  press.y = 200;
  screen->schedule(GetTickCount() + 250, press);
  InputEvent release = press;
  release.kind = InputEvent::Kind::buttonUp;
  screen->schedule(GetTickCount() + 1500, release);
  EXPECT_EQ(Change(first), TRANSITION_SKIP);
  EXPECT_LT(elapsed, 300u);
  Pump();
  Sleep(1500);
  Pump();
  EXPECT_EQ(std::count(notified.begin(), notified.end(), CBMP_LEFT_DOWN), 0);
  EXPECT_EQ(Differences(screen->capture(), first), "");

  // Outside a transition the same input does reach the windows.
  screen->inject(key);
  screen->inject(press);
  screen->inject(release);
  Pump();
  EXPECT_EQ(ParentKeys(), std::vector<UINT>{WM_KEYDOWN});
  EXPECT_EQ(std::count(notified.begin(), notified.end(), CBMP_LEFT_DOWN), 1);
  g_notified = nullptr;
}

// A right click whose press ends a transition does nothing more: its
// release, after the transition or during the next one, reaches no window
// and ends nothing.
TEST_F(Engine, TheReleaseOfAClickThatEndedATransitionGoesNowhere) {
  std::vector<int> notified;
  g_notified = &notified;
  CBmpSetNotify(view, Notified, nullptr);
  CBmpSetEffects(view, EFFECT_WIPE_FROM_TOP);
  ShowFirst(first);
  InputEvent press;
  press.kind = InputEvent::Kind::buttonDown;
  press.button = MouseButton::right;
  press.x = 300;
  press.y = 200;
  InputEvent release = press;
  release.kind = InputEvent::Kind::buttonUp;

  screen->schedule(GetTickCount() + 250, press);
  screen->schedule(GetTickCount() + 1500, release);
  EXPECT_EQ(Change(second), TRANSITION_SKIP);
  Sleep(1500);
  Pump();
  EXPECT_EQ(notified, std::vector<int>{}) << "released after the transition";

  screen->schedule(GetTickCount() + 250, press);
  screen->schedule(GetTickCount() + 400, release);
  EXPECT_EQ(Change(first), TRANSITION_SKIP);
  EXPECT_EQ(Change(second), TRANSITION_DONE) << "released during the next transition";
  Pump();
  EXPECT_EQ(notified, std::vector<int>{});

  screen->inject(press);
  screen->inject(release);
  Pump();
  EXPECT_EQ(std::count(notified.begin(), notified.end(), CBMP_RIGHT_UP), 1) << "a click outside a transition";
  g_notified = nullptr;
}

// A step that took longer than the pacing interval still looks at the
// queue and takes the input already waiting there, so Escape or a click
// behind other messages ends the transition within that step.
TEST_F(Engine, ASlowStepStillLooksAtTheQueue) {
  struct Queued {
    UINT message;
    WPARAM wParam;
  };
  const struct {
    const char* what;
    std::vector<Queued> queued;
    int result;
  } cases[] = {
      {"nothing waiting", {}, TRANSITION_DONE},
      {"Escape", {{WM_KEYDOWN, VK_ESCAPE}}, TRANSITION_CLOSE},
      {"a click behind a move and a key", {{WM_MOUSEMOVE, 0}, {WM_KEYDOWN, 'A'}, {WM_LBUTTONDOWN, MK_LBUTTON}},
       TRANSITION_SKIP},
      {"other messages only", {{WM_MOUSEMOVE, 0}, {WM_KEYUP, 'A'}}, TRANSITION_DONE},
  };
  for (const auto& c : cases) {
    for (const Queued& q : c.queued) PostMessageA(view, q.message, q.wParam, MAKELPARAM(100, 100));
    const DWORD now = GetTickCount();
    EXPECT_EQ(PaceFrame(now - 40, 10), c.result) << c.what;
    EXPECT_EQ(GetTickCount(), now) << c.what << ": a late step waits no longer";
    Pump();
  }
}

TEST_F(Engine, ViewDestroyedDuringTheTransition) {
  for (uint32_t effect : {EFFECT_FADE, EFFECT_SLIDE_FROM_LEFT, EFFECT_TILES_COLUMNS}) {
    SCOPED_TRACE(effect);
    if (!parent) {
      Close();
      Open(32);
    }
    CBmpSetEffects(view, effect);
    ShowFirst(first);
    StartProbe(300, [&] {
      StopProbe();
      DestroyWindow(parent);
    });
    const HWND window = view;
    EXPECT_EQ(Change(second), TRANSITION_CLOSE);
    EXPECT_LT(elapsed, 400u);
    EXPECT_FALSE(IsWindow(window));
    parent = view = nullptr;
    Pump();
  }
}

// A handler dispatched between the steps hands the view another picture,
// animated or not: nothing of it reaches the view, the running transition
// goes on to its end and installs its own picture, and the fade, which mixes
// from the frame on screen, still mixes from the old picture.
TEST_F(Engine, APictureHandedOverDuringATransitionIsRefused) {
  const Shown other{100, 100, Checks(kWhite, kBlack)};
  struct Case {
    const char* what;
    bool frameMode;
    bool animated;
  } cases[] = {
      {"with a transition", false, true},
      {"with a transition, in frame mode", true, true},
      {"without one, in frame mode", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Close();
    Open(32);
    CBmpSetRenderMode(view, c.frameMode ? 1 : 0, 0);
    CBmpSetEffects(view, EFFECT_FADE);
    ShowFirst(first);
    const DisplayBitmap* oldFrame = object()->frame;
    int refused = -1;
    bool sameFrame = false, samePlace = false, stillRunning = false;
    StartProbe(300, [&] {
      StopProbe();
      const int32_t scrollX = object()->scrollX, width = object()->displayMap.displayWidth;
      Bitmap* picture = MakePicture(other.width, other.height, other.colour);
      if (c.animated)
        refused = CBmpSetBitmapTransition(view, picture, 1);
      else
        CBmpSetBitmap(view, picture, 1, 1), refused = TRANSITION_REFUSED;
      sameFrame = object()->frame == oldFrame;
      samePlace = object()->scrollX == scrollX && object()->displayMap.displayWidth == width;
      stillRunning = object()->inTransition != 0;
    });
    EXPECT_EQ(Change(second), TRANSITION_DONE);
    EXPECT_EQ(refused, TRANSITION_REFUSED);
    EXPECT_TRUE(sameFrame) << "the old frame, which the fade mixes from, stays";
    EXPECT_TRUE(samePlace);
    EXPECT_TRUE(stillRunning) << "the running transition goes on";
    EXPECT_EQ(object()->inTransition, 0);
    ASSERT_NE(object()->frame, nullptr);
    EXPECT_EQ(object()->frame->width, second.width);
    Pump();
    EXPECT_EQ(Differences(screen->capture(), second), "");
  }
}

TEST_F(Engine, PictureThatCannotBeShownLeavesTheBackground) {
  CBmpSetEffects(view, EFFECT_SLIDE_FROM_LEFT | EFFECT_FADE | EFFECT_TILES_ROWS);
  const Shown nothing{0, 0, Checks(kRed, kWhite)};
  ShowFirst(first);
  for (int i = 0; i < 3; ++i) {
    Bitmap* unusable = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));  // no pixels
    unusable->type = BITMAP_BGR;
    unusable->width = unusable->height = 50;
    EXPECT_EQ(CBmpSetBitmapTransition(view, unusable, 1), TRANSITION_DONE);
    Pump();
    EXPECT_EQ(Differences(screen->capture(), nothing), "");
    // and from the empty frame to a picture again
    EXPECT_EQ(Change(first), TRANSITION_DONE);
    Pump();
    EXPECT_EQ(Differences(screen->capture(), first), "");
  }
}

}  // namespace
}  // namespace transitiontest
