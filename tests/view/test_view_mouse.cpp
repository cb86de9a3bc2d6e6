// Mouse notifications and cursor hiding, with input injected into the
// virtual screen so that the platform's own double-click rule produces the
// messages, and with the virtual clock for the hiding delay.
#include "view_fixture.h"

namespace viewtest {
namespace {

using vorlix::InputEvent;
using vorlix::MouseButton;

// What the tests keep of a notification, copied out during the callback.
struct Received {
  int code;
  int x, y;
};

// Record is a plain function without access to the fixture, so it reaches the running test's log
// through this pointer. It is null outside a test.
std::vector<Received>* g_log = nullptr;

// The answer 0 matters in DialogCodeAsksTheOwner, where it means that the key is not wanted.
int Record(CBmpNotify* n) {
  if (g_log) g_log->push_back(Received{n->code, n->x, n->y});
  return 0;
}

class ViewMouse : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    g_log = &log;
    CBmpSetNotify(view, Record, this);
  }
  // Cleared first, so that a notification sent while the base fixture tears down is dropped
  // instead of logged.
  void TearDown() override {
    g_log = nullptr;
    ViewFixture::TearDown();
  }

  // Pumps after injecting, so the notifications are in the log when this returns.
  void Button(bool down, MouseButton button, int x, int y) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::buttonDown : InputEvent::Kind::buttonUp;
    e.button = button;
    e.x = x;
    e.y = y;
    screen->inject(e);
    Pump();
  }
  // Two calls at the same point without a wait between them make a double click by the platform's
  // rule.
  void Click(MouseButton button, int x, int y) {
    Button(true, button, x, y);
    Button(false, button, x, y);
  }
  void Move(int x, int y) {
    InputEvent e;
    e.kind = InputEvent::Kind::mouseMove;
    e.x = x;
    e.y = y;
    screen->inject(e);
    Pump();
  }
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const Received& r : log) codes.push_back(r.code);
    return codes;
  }
  void ShowPicture() {
    CBmpSetBitmap(view, SolidPicture(100, 100, kRed), 1, 1);
    Pump();
  }
  // Goes through the transition call, so the view has a frame but no direct picture.
  void ShowFrameOnly() {
    CBmpSetBitmapTransition(view, SolidPicture(100, 100, kRed), 1);
    Pump();
  }

  std::vector<Received> log;
};

// Two clicks are four messages but yield three codes. The order of the cases matters: left presses
// at 300, 200, and middle then makes the view forget that point, which otherwise could turn a
// right release there into code 0.
TEST_P(ViewMouse, DoubleClickSequences) {
  const struct {
    const char* name;
    MouseButton button;
    std::vector<int> codes;
  } cases[] = {
      {"left", MouseButton::left, {8, 9, 1}},
      {"middle", MouseButton::middle, {10, 11, 10}},
      {"right", MouseButton::right, {6, 7, 7}},
  };
  ShowPicture();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    Move(300, 200);
    Click(c.button, 300, 200);
    Click(c.button, 300, 200);
    EXPECT_EQ(Codes(), c.codes);
    // The condition is never true, so this lets the full second of virtual time pass.
    PumpUntil([] { return false; }, 1000);  // the next click is no double click
  }
}

TEST_P(ViewMouse, MiddleDoubleClickWithOnlyAFrame) {
  ShowFrameOnly();
  Click(MouseButton::middle, 50, 50);
  Click(MouseButton::middle, 50, 50);
  EXPECT_EQ(Codes(), (std::vector<int>{10, 11, 10}));
}

// The left press leaves its point behind, and a right release on exactly that pixel reports 0
// instead of 7. The right press does not set the point itself, or the click at 121, 80 would end
// in 0 too.
TEST_P(ViewMouse, RightReleaseAtThePressPointGivesCodeZero) {
  ShowPicture();
  Click(MouseButton::left, 120, 80);
  PumpUntil([] { return false; }, 1000);
  log.clear();
  Click(MouseButton::right, 120, 80);
  EXPECT_EQ(Codes(), (std::vector<int>{6, 0}));
  EXPECT_EQ(log.back().x, 120);
  EXPECT_EQ(log.back().y, 80);
  PumpUntil([] { return false; }, 1000);
  log.clear();
  Click(MouseButton::right, 121, 80);  // elsewhere: an ordinary release
  EXPECT_EQ(Codes(), (std::vector<int>{6, 7}));
}

// The same clicks as in the test above with a middle click in between, after which the right
// release is an ordinary 7 again.
TEST_P(ViewMouse, MiddleButtonForgetsThePressPoint) {
  ShowPicture();
  Click(MouseButton::left, 120, 80);
  Click(MouseButton::middle, 120, 80);
  PumpUntil([] { return false; }, 1000);
  log.clear();
  Click(MouseButton::right, 120, 80);
  EXPECT_EQ(Codes(), (std::vector<int>{6, 7}));
}

// The right release comes at the left button's press point, yet gives neither 7 nor 0.
TEST_P(ViewMouse, RightReleaseWhileAnotherButtonIsHeld) {
  ShowPicture();
  Button(true, MouseButton::left, 10, 10);
  Click(MouseButton::right, 10, 10);
  Button(false, MouseButton::left, 10, 10);
  EXPECT_EQ(Codes(), (std::vector<int>{8, 6, 9}));  // no release code while left is held
}

// Sent straight to the window, so no press came before it; code 9 needs one.
TEST_P(ViewMouse, LeftReleaseWithoutAPressSeenGivesNothing) {
  ShowPicture();
  SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_TRUE(log.empty());
}

// The message packs each coordinate into 16 bits: -5 travels as 0xFFFB and would read as 65531
// without sign extension.
TEST_P(ViewMouse, NegativeCoordinatesAreSignExtended) {
  ShowPicture();
  SendMessageA(view, WM_LBUTTONDOWN, 0, MAKELPARAM(-5, -7));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].x, -5);
  EXPECT_EQ(log[0].y, -7);
}

// Windows may send a mouse move although the pointer stayed put, so the view has to compare
// positions before it shows the cursor again. The virtual clock allows the delay to be checked to
// the millisecond.
TEST_P(ViewMouse, CursorHidesAfterTheDelayAndReturnsAtTheFirstRealMove) {
  ShowPicture();
  Move(100, 100);
  CBmpSetCursorHideDelay(view, 2000);
  const DWORD start = GetTickCount();
  ASSERT_TRUE(PumpUntil([&] { return !screen->cursorVisible(); }, 5000));
  EXPECT_EQ(GetTickCount() - start, 2000u);
  EXPECT_EQ(object()->cursorHidden, 1);
  Move(100, 100);  // no real movement
  EXPECT_FALSE(screen->cursorVisible());
  Move(101, 100);
  EXPECT_TRUE(screen->cursorVisible());
  // The next hiding follows 2 s after the last movement.
  const DWORD moved = GetTickCount();
  ASSERT_TRUE(PumpUntil([&] { return !screen->cursorVisible(); }, 5000));
  EXPECT_EQ(GetTickCount() - moved, 2000u);
}

// While the cursor is hidden a new delay starts no timer, but 0 brings the cursor back at once.
// The view must also undo its hiding when it is destroyed, because ShowCursor keeps a count that
// outlives the window.
TEST_P(ViewMouse, DelayZeroShowsTheCursorAndDestructionBalancesIt) {
  ShowPicture();
  CBmpSetCursorHideDelay(view, 500);
  ASSERT_TRUE(PumpUntil([&] { return !screen->cursorVisible(); }, 2000));
  CBmpSetCursorHideDelay(view, 900);  // only stored while hidden
  EXPECT_FALSE(screen->cursorVisible());
  EXPECT_EQ(object()->hideTimerOn, 0);
  CBmpSetCursorHideDelay(view, 0);
  EXPECT_TRUE(screen->cursorVisible());

  CBmpSetCursorHideDelay(view, 500);
  ASSERT_TRUE(PumpUntil([&] { return !screen->cursorVisible(); }, 2000));
  DestroyWindow(view);
  // The handle is dead from here on.
  view = nullptr;
  EXPECT_TRUE(screen->cursorVisible());
  EXPECT_EQ(ShowCursor(TRUE), 1);  // the count is back where it started, plus this call
  // Takes back the call made for the check above.
  ShowCursor(FALSE);
}

// The click brings the cursor back, but hideTimerOn stays 0, so no new countdown is running after
// the release.
TEST_P(ViewMouse, RightReleaseOverAFrameDoesNotRestartTheCountdown) {
  ShowFrameOnly();
  CBmpSetCursorHideDelay(view, 1000);
  ASSERT_TRUE(PumpUntil([&] { return !screen->cursorVisible(); }, 3000));
  Click(MouseButton::right, 50, 50);
  EXPECT_EQ(Codes(), (std::vector<int>{6, 7}));
  EXPECT_TRUE(screen->cursorVisible());
  EXPECT_EQ(object()->hideTimerOn, 0);
}

// Without a message in lParam there is nothing to ask about, so the first call notifies nobody and
// the log holds a single 12 after the second. An owner's answer of 1 becomes DLGC_WANTALLKEYS;
// with no owner the reply is 0.
TEST_P(ViewMouse, DialogCodeAsksTheOwner) {
  MSG examined{};
  examined.message = WM_KEYDOWN;
  examined.wParam = VK_RIGHT;
  EXPECT_EQ(SendMessageA(view, WM_GETDLGCODE, 0, 0), 0);
  EXPECT_EQ(SendMessageA(view, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&examined)), 0);  // Record answers 0
  EXPECT_EQ(Codes(), (std::vector<int>{12}));
  CBmpSetNotify(view, [](CBmpNotify* n) { return n->message.wParam == VK_RIGHT ? 1 : 0; }, nullptr);
  EXPECT_EQ(SendMessageA(view, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&examined)), DLGC_WANTALLKEYS);
  CBmpSetNotify(view, nullptr, nullptr);
  EXPECT_EQ(SendMessageA(view, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&examined)), 0);
}

// Runs every test of the fixture once per depth, 8 and 32.
INSTANTIATE_TEST_SUITE_P(Depths, ViewMouse, ::testing::Values(8, 32), DepthName);

}  // namespace
}  // namespace viewtest
