// Input as windows see it: keys to the focus window and their characters,
// mouse messages in client coordinates, double clicks, the wheel, Alt+F4,
// and the scroll bars' messages for presses and drags.
#include "recorder.h"

namespace vorlix::testing {
namespace {

using Kind = InputEvent::Kind;

// Injected events stay with the screen until Run pumps them, so a test injects a whole gesture,
// runs, and then reads the log. Most tests clear the log just before the step they check, since
// creating, showing and focusing windows is logged too.
class Input : public WindowTest {
 protected:
  // Delivers injected input through an ordinary loop.
  void Run() { Drain(); }
  // Filters by message only, not by window, and keeps arrival order, so a test can index the
  // result and check which window got each entry. The entries are copies and outlast a later
  // clearing of the log.
  std::vector<Received> Of(std::vector<UINT> keep) {
    std::vector<Received> out;
    for (const Received& r : Log())
      if (std::find(keep.begin(), keep.end(), r.message) != keep.end()) out.push_back(r);
    return out;
  }
};

TEST_F(Input, KeysGiveCharactersAsOnAUsKeyboard) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Run();
  // A letter's key code is its capital, so 'I' (0x49) alone must give 0x69 and only with Shift
  // 0x49. Ctrl+C gives 3, C's place in the alphabet. Escape has a character, an arrow key has
  // none.
  struct Case {
    std::vector<unsigned> held;
    unsigned key;
    WPARAM character;  // 0: none
  } cases[] = {
      {{}, 'I', 0x69}, {{VK_SHIFT}, 'I', 0x49}, {{}, '1', '1'}, {{VK_SHIFT}, '1', '!'},
      {{}, VK_SPACE, ' '}, {{}, VK_ESCAPE, 0x1B}, {{}, VK_RIGHT, 0}, {{VK_CONTROL}, 'C', 3},
  };
  for (const Case& c : cases) {
    Log().clear();
    // Held keys go down before the tested key and come up after it, so the modifier is in force
    // for the whole stroke.
    for (unsigned k : c.held) screen->inject(Key(Kind::keyDown, k));
    screen->inject(Key(Kind::keyDown, c.key));
    screen->inject(Key(Kind::keyUp, c.key));
    for (unsigned k : c.held) screen->inject(Key(Kind::keyUp, k));
    Run();
    std::vector<Received> chars = Of({WM_CHAR});
    if (c.character) {
      // Exactly one also proves that Shift or Ctrl adds no character of its own, and that no
      // release gives one.
      ASSERT_EQ(chars.size(), 1u) << c.key;
      EXPECT_EQ(chars[0].wParam, c.character);
      EXPECT_EQ(chars[0].window, w);
    } else {
      EXPECT_TRUE(chars.empty());
    }
    // The character comes between the key's press and its release.
    std::vector<UINT> order = Seen({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
    EXPECT_EQ(order.back(), UINT(WM_KEYUP));
  }
}

TEST_F(Input, KeysGoToTheFocusWindowAndCharactersToo) {
  HWND top = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND child = Child(top, WS_VISIBLE, {0, 0, 50, 50});
  Run();
  // The new top window has the focus and creating a visible child does not take it, although the
  // child covers part of the top window.
  EXPECT_EQ(GetFocus(), top);
  screen->inject(Key(Kind::keyDown, VK_RIGHT));
  Run();
  ASSERT_EQ(Of({WM_KEYDOWN}).size(), 1u);
  EXPECT_EQ(Of({WM_KEYDOWN})[0].window, top);
  EXPECT_EQ(Of({WM_KEYDOWN})[0].wParam, WPARAM(VK_RIGHT));
  SetFocus(child);
  Log().clear();
  // A character event arrives ready made, with no key press behind it, and must still follow the
  // focus, which has moved to the child.
  InputEvent c;
  c.kind = Kind::character;
  c.character = 'x';
  screen->inject(c);
  Run();
  ASSERT_EQ(Of({WM_CHAR}).size(), 1u);
  EXPECT_EQ(Of({WM_CHAR})[0].window, child);
}

TEST_F(Input, MouseMessagesGoUnderThePointerInClientCoordinates) {
  HWND top = Top(WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, {100, 100, 400, 300});
  HWND child = Child(top, WS_VISIBLE, {10, 10, 60, 60});
  Run();
  // The caption and frame push the client area away from the window's corner at (100, 100), so the
  // origin is asked for rather than assumed.
  POINT origin{0, 0};
  ClientToScreen(top, &origin);
  // The child starts at (10, 10) in its parent, so a press at (20, 30) from the parent's origin is
  // (10, 20) to the child. The release at (100, 5) lies outside the child and goes to the top
  // window: a press alone does not capture the mouse.
  screen->inject(Mouse(Kind::buttonDown, origin.x + 20, origin.y + 30));
  screen->inject(Mouse(Kind::buttonUp, origin.x + 100, origin.y + 5));
  Run();
  std::vector<Received> got = Of({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
  ASSERT_EQ(got.size(), 4u);  // each press at a new place moves the pointer first
  EXPECT_EQ(got[0].message, UINT(WM_MOUSEMOVE));
  EXPECT_EQ(got[1].window, child);
  EXPECT_EQ(got[1].message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(got[1].lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(got[1].wParam & MK_LBUTTON, WPARAM(MK_LBUTTON));
  EXPECT_EQ(got[3].window, top);
  EXPECT_EQ(got[3].lParam, MAKELPARAM(100, 5));
  // Negative client coordinates come sign-extended through the low and high words.
  SetCapture(top);
  Log().clear();
  // This point is above and left of the client area, so only the capture brings the move here as a
  // client message. The x of -7 travels as the word 0xFFF9, which LOWORD would read as 65529.
  screen->inject(Mouse(Kind::mouseMove, origin.x - 7, origin.y - 3));
  Run();
  ASSERT_EQ(Of({WM_MOUSEMOVE}).size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(Of({WM_MOUSEMOVE})[0].lParam), -7);
  EXPECT_EQ(GET_Y_LPARAM(Of({WM_MOUSEMOVE})[0].lParam), -3);
  ReleaseCapture();
}

TEST_F(Input, SecondPressBecomesADoubleClickWithinTimeAndDistance) {
  // The limits are inclusive: a gap of 500 with 2 pixels of travel still counts, while 501 or 3
  // pixels does not. Each failing case breaks one condition only, so it shows which one was
  // missed.
  struct Case {
    const char* className;
    MouseButton button;
    uint64_t gap;
    int dx;
    UINT second;
  } cases[] = {
      {"Recorder", MouseButton::left, 100, 0, WM_LBUTTONDBLCLK},
      {"Recorder", MouseButton::right, 500, 2, WM_RBUTTONDBLCLK},
      {"Recorder", MouseButton::middle, 0, 0, WM_MBUTTONDBLCLK},
      {"Recorder", MouseButton::left, 501, 0, WM_LBUTTONDOWN},  // too late
      {"Recorder", MouseButton::left, 10, 3, WM_LBUTTONDOWN},   // too far
      {"Plain", MouseButton::left, 10, 0, WM_LBUTTONDOWN},      // no CS_DBLCLKS
  };
  for (const Case& c : cases) {
    HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, c.className);
    Run();
    // Starting 1000 ahead puts the first press beyond the 500 limit from the previous case's last
    // one, so the two cannot pair up.
    uint64_t t = screen->now() + 1000;
    screen->schedule(t, Mouse(Kind::buttonDown, 50, 50, c.button));
    screen->schedule(t, Mouse(Kind::buttonUp, 50, 50, c.button));
    screen->schedule(t + c.gap, Mouse(Kind::buttonDown, 50 + c.dx, 50, c.button));
    screen->schedule(t + c.gap, Mouse(Kind::buttonUp, 50 + c.dx, 50, c.button));
    Log().clear();
    // The timer ends the loop 500 after the second press. With a gap of 501 the presses come at
    // 1000 and 1501 and the timer at 2001, so both presses are logged by then.
    SetTimer(w, 1, UINT(1500 + c.gap), nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0 && msg.message != WM_TIMER) DispatchMessageA(&msg);
    std::vector<UINT> presses = Seen({WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_LBUTTONDBLCLK,
                                      WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK});
    // Two in all: the double click takes the place of the second button-down message and does not
    // come in addition to it.
    ASSERT_EQ(presses.size(), 2u) << c.className << " " << c.gap;
    EXPECT_EQ(presses[1], c.second) << c.className << " gap " << c.gap << " dx " << c.dx;
    DestroyWindow(w);
  }
}

TEST_F(Input, WheelGoesToTheFocusAndAChildPassesItUp) {
  HWND top = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND child = Child(top, WS_VISIBLE, {0, 0, 50, 50});
  Run();
  SetFocus(child);
  InputEvent e;
  e.kind = Kind::wheel;
  e.wheelDelta = -120;
  // One event gives two log entries: the child leaves the message to default handling, which hands
  // it to the parent. The delta is signed and must still be -120 after that step.
  screen->inject(e);
  Run();
  std::vector<Received> got = Of({WM_MOUSEWHEEL});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].window, child);
  EXPECT_EQ(got[1].window, top);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[1].wParam), -120);
}

TEST_F(Input, AltF4AndTheCloseBoxCloseTheWindow) {
  struct Case {
    bool closeBox;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    HWND w = Top(WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {0, 0, 200, 100});
    Run();
    Log().clear();
    if (c.closeBox) {
      RECT r;
      GetWindowRect(w, &r);
      // The close box belongs to the frame, so the point comes from the window rectangle: here
      // (192, 8) in a 200 wide window. Press and release must both land on it.
      screen->inject(Mouse(Kind::buttonDown, r.right - 8, r.top + 8));
      screen->inject(Mouse(Kind::buttonUp, r.right - 8, r.top + 8));
    } else {
      screen->inject(Key(Kind::keyDown, VK_MENU, true));
      screen->inject(Key(Kind::keyDown, VK_F4, true));
      screen->inject(Key(Kind::keyUp, VK_F4, true));
      screen->inject(Key(Kind::keyUp, VK_MENU));
    }
    Run();
    // No handler is set for WM_CLOSE, so default handling destroys the window. One message of each
    // kind also shows that the release does not close a second time.
    EXPECT_EQ(Seen({WM_CLOSE, WM_DESTROY}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY})) << c.closeBox;
    EXPECT_FALSE(IsWindow(w));
  }
}

TEST_F(Input, ScrollInfoKeepsRangePageAndPositionAndEmptyHides) {
  HWND w = Top(WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, {0, 0, 200, 100});
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 1000, 100, 950, 0};
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 901);  // the position is held to max - page + 1
  SCROLLINFO back{sizeof back, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_TRUE(GetScrollInfo(w, SB_VERT, &back));
  EXPECT_EQ(back.nMax, 1000);
  EXPECT_EQ(back.nPage, 100u);
  EXPECT_EQ(back.nPos, 901);
  Log().clear();
  // A range of 0 to 0 leaves nothing to scroll, so each call removes its bar, clears the style bit
  // and gives the space back. That changes the client area once per bar, hence two WM_SIZE below.
  SCROLLINFO empty{sizeof empty, SIF_ALL, 0, 0, 0, 0, 0};
  SetScrollInfo(w, SB_HORZ, &empty, TRUE);
  SetScrollInfo(w, SB_VERT, &empty, TRUE);
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 100);
  EXPECT_EQ(DWORD(GetWindowLongA(w, GWL_STYLE)) & (WS_VSCROLL | WS_HSCROLL), 0u);
  EXPECT_EQ(Seen({WM_SIZE}).size(), 2u);
  // A page of 200 in a range up to 400 needs a bar again, so the call restores the style bit by
  // itself.
  SCROLLINFO wide{sizeof wide, SIF_ALL, 0, 400, 200, 0, 0};
  SetScrollInfo(w, SB_HORZ, &wide, TRUE);
  EXPECT_NE(DWORD(GetWindowLongA(w, GWL_STYLE)) & WS_HSCROLL, 0u);
}

TEST_F(Input, PressesAndDragsOnAScrollBarSendScrollRequests) {
  HWND w = Top(WS_POPUP | WS_VISIBLE | WS_VSCROLL, {0, 0, 200, 217});
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 399, 100, 0, 0};  // range 400, page 100: thumb 1/4 of the track
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  Run();
  const int x = 200 - 8;  // inside the bar
  // The bar: arrow 0..17, track 17..200 (thumb 17..62 at position 0), arrow 200..217.
  struct Case {
    int y;
    std::vector<int> codes;
  } cases[] = {
      {5, {SB_LINEUP, SB_ENDSCROLL}},
      {210, {SB_LINEDOWN, SB_ENDSCROLL}},
      {150, {SB_PAGEDOWN, SB_ENDSCROLL}},
  };
  // The messages are only requests. Nothing here answers them by setting a position, so the thumb
  // stays at 17..62 for each case and for the drag below, and 150 falls in the track beneath it.
  for (const Case& c : cases) {
    Log().clear();
    screen->inject(Mouse(Kind::buttonDown, x, c.y));
    screen->inject(Mouse(Kind::buttonUp, x, c.y));
    Run();
    std::vector<int> codes;
    for (const Received& r : Of({WM_VSCROLL})) codes.push_back(LOWORD(r.wParam));
    EXPECT_EQ(codes, c.codes) << c.y;
  }
  // Dragging the thumb half-way down the track.
  Log().clear();
  screen->inject(Mouse(Kind::buttonDown, x, 20));
  screen->inject(Mouse(Kind::mouseMove, x, 60));
  // The thumb is 45 long in a track of 183, which leaves 138 of travel. A drag of 150 goes past
  // that, so the position stops at its maximum, 399 - 100 + 1 = 300.
  screen->inject(Mouse(Kind::mouseMove, x, 20 + 150));
  screen->inject(Mouse(Kind::buttonUp, x, 20 + 150));
  Run();
  std::vector<Received> got = Of({WM_VSCROLL});
  // The number of tracking messages before the end is left open, so the last three are counted
  // from the back. The position travels in the high word, which holds 16 bits.
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(LOWORD(got[0].wParam), SB_THUMBTRACK);
  EXPECT_EQ(LOWORD(got[got.size() - 3].wParam), SB_THUMBTRACK);
  EXPECT_EQ(HIWORD(got[got.size() - 3].wParam), 300);  // the bottom of the range
  EXPECT_EQ(LOWORD(got[got.size() - 2].wParam), SB_THUMBPOSITION);
  EXPECT_EQ(HIWORD(got[got.size() - 2].wParam), 300);
  EXPECT_EQ(LOWORD(got.back().wParam), SB_ENDSCROLL);
  // The mouse messages never reach the client area.
  EXPECT_TRUE(Of({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
}

TEST_F(Input, CursorCounterScreenSaverAndMessageBoxesAreVisibleToTests) {
  // ShowCursor moves a counter and returns its new value; the pointer shows only while that is 0
  // or more. Two hides therefore need two shows, and the first of them, reaching -1, changes
  // nothing on the screen.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(screen->cursorVisible());
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_FALSE(screen->cursorVisible());
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(screen->cursorVisible());
  EXPECT_EQ(CursorCount(), 0);
  BOOL active = FALSE;
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_TRUE(active);
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE));
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  EXPECT_FALSE(active);
  // The box returns IDOK without waiting for a user and is kept by the screen, where its text and
  // caption can be read.
  EXPECT_EQ(MessageBoxA(nullptr, "RegisterClass() failed", "Error", MB_OK), IDOK);
  ASSERT_EQ(screen->messageBoxes().size(), 1u);
  EXPECT_EQ(screen->messageBoxes()[0].text, "RegisterClass() failed");
  EXPECT_EQ(screen->messageBoxes()[0].caption, "Error");
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), "custom"), nullptr);
  HWND w = Top(WS_POPUP, {0, 0, 10, 10});
  SetWindowTextA(w, "Picture 3");
  EXPECT_EQ(screen->titles(), (std::vector<std::string>{"Picture 3"}));
}

}  // namespace
}  // namespace vorlix::testing

namespace vorlix::testing {
namespace {

// A view that lays a 300 x 200 picture out on every WM_SIZE, as the image
// view does: the bars it sets change its client area and send WM_SIZE again
// from inside the layout, which must settle.
TEST_F(Input, ALayoutThatSetsScrollBarsFromWmSizeSettles) {
  HWND top = Top(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {0, 0, 400, 300});
  int layouts = 0;
  // Handlers set here go to the next window created, so this must come after the top window and
  // before the view. The view's creation already runs the layout.
  NextHandlers()[WM_SIZE] = [&](HWND self, UINT, WPARAM, LPARAM) -> LRESULT {
    ++layouts;
    RECT c;
    GetClientRect(self, &c);
    LONG style = GetWindowLongA(self, GWL_STYLE);
    // Bars now showing are added back to get the full area, so the result does not depend on the
    // previous layout. With bars 17 thick, going from both bars to 310 x 210 would otherwise give
    // 293 x 193, too small for the picture, and both bars would stay for good.
    int R = c.right + (style & WS_VSCROLL ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    int B = c.bottom + (style & WS_HSCROLL ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    const int W = 300, H = 200;
    bool horizontal = W > R;
    if (horizontal) B -= GetSystemMetrics(SM_CYHSCROLL);
    if (H > B) R -= GetSystemMetrics(SM_CXVSCROLL);
    // A vertical bar narrows the view and can make a horizontal one necessary after the first
    // check said no. At 310 x 150 the width falls from 310 to 293, below 300.
    if (!horizontal && W > R) B -= GetSystemMetrics(SM_CYHSCROLL);
    SCROLLINFO h{sizeof h, SIF_ALL, 0, R >= W ? 0 : W, UINT(R >= W ? 0 : R), 0, 0};
    SCROLLINFO v{sizeof v, SIF_ALL, 0, B >= H ? 0 : H, UINT(B >= H ? 0 : B), 0, 0};
    // If this changes the client area, the whole layout runs again inside the call. The inner run
    // finds the same full area and sets the same values, so the outer run's remaining call changes
    // nothing.
    SetScrollInfo(self, SB_HORZ, &h, TRUE);
    SetScrollInfo(self, SB_VERT, &v, TRUE);
    return 0;
  };
  HWND view = Child(top, WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, {0, 0, 256, 256});
  struct Case {
    int width, height;
    bool vertical, horizontal;
  } cases[] = {{400, 300, false, false}, {250, 300, false, true}, {400, 150, true, false}, {200, 150, true, true},
               {310, 210, false, false}};
  // The same view is used throughout, so each case starts with the bars the one before it left,
  // and the order covers bars appearing as well as going.
  for (const Case& c : cases) {
    layouts = 0;
    MoveWindow(view, 0, 0, c.width, c.height, TRUE);
    LONG style = GetWindowLongA(view, GWL_STYLE);
    EXPECT_EQ((style & WS_VSCROLL) != 0, c.vertical) << c.width << "x" << c.height;
    EXPECT_EQ((style & WS_HSCROLL) != 0, c.horizontal) << c.width << "x" << c.height;
    // One run for the move and one for each bar that changes make three, so the bound catches a
    // layout that keeps switching a bar on and off.
    EXPECT_LE(layouts, 4);
  }
  Drain();
}

}  // namespace
}  // namespace vorlix::testing
