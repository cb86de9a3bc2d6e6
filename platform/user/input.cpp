// Input routing: screen events become the messages a window sees. Keys go
// to the focus window (the active top-level window unless a child took the
// focus); mouse messages go to the window under the pointer (or the one
// that captured it) in its client coordinates; the wheel goes to the focus
// window. Presses on a frame's scroll bars or close box are handled here,
// as the default processing of the non-client area would.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "user/window_manager.h"

namespace vorlix {

namespace {

// These handles can outlast their windows, so readers check them with FindWindow before use.
// Events enter through RouteInput, which updates this state first and then builds at most one
// message from it; other messages, such as focus changes and scrolling, are sent on the way.
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
POINT g_pointer{0, 0};
// The pointer as other threads read it when they stamp a posted message.
std::atomic<uint64_t> g_sharedPointer{0};

// Both coordinates go into one atomic value, so another thread cannot pair the x of one move with
// the y of another. The casts to uint32_t keep a negative y from spreading into x's half: (5, -1)
// packs as 0x00000005FFFFFFFF.
void MovePointer(POINT p) {
  g_pointer = p;
  g_sharedPointer = (uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y);
}
// Indexed by virtual key, mouse buttons included. It changes as events are routed, so it reflects
// the input handled so far.
bool g_keyDown[256] = {};
HCURSOR g_cursor = nullptr;

// The last press, for the double-click rule: a second press of the same
// button on the same window within the double-click time and inside a
// small box around the first becomes a double click (if the class asks for
// them), and starts no new pair.
struct LastPress {
  HWND window = nullptr;
  MouseButton button = MouseButton::left;
  uint64_t time = 0;
  POINT at{0, 0};
} g_lastPress;
constexpr UINT kDoubleClickTime = 500;
// The full width of the box; the test uses half of it, so a second press may lie up to 2 pixels
// away on each axis.
constexpr int kDoubleClickBox = 4;

// A press on a scroll bar, followed until its release.
struct Tracking {
  // Null means that no scroll bar is being followed. The last two fields matter only while the
  // thumb is dragged.
  HWND window = nullptr;
  int bar = SB_VERT;
  ScrollHit hit = ScrollHit::none;
  int grabOffset = 0;
  int position = 0;
} g_tracking;

struct Hit {
  WindowRef window;
  bool client = false;
  // Measured from the window's outer corner, frame included, and not from its client area.
  POINT inWindow{0, 0};
};

// Children are stored bottom to top, so the reverse walk meets the uppermost first. Hidden, dying
// and disabled children are skipped, and the point falls through to a sibling below or to the
// parent itself.
WindowRef WindowAtIn(const WindowRef& w, POINT screen) {
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    WindowRef child = FindWindow(*it);
    if (!child || !child->visible || child->destroying || (child->style & WS_DISABLED)) continue;
    POINT o = WindowOriginOnScreen(*child);
    RECT r{o.x, o.y, o.x + (child->rect.right - child->rect.left), o.y + (child->rect.bottom - child->rect.top)};
    if (!PtInRect(&r, screen)) continue;
    RECT c = ClientRectInWindow(*w);
    POINT po = WindowOriginOnScreen(*w);
    RECT clientOnScreen{po.x + c.left, po.y + c.top, po.x + c.right, po.y + c.bottom};
    // A child may stick out of its parent's client area; the part outside is clipped and must not
    // catch the pointer.
    if (PtInRect(&clientOnScreen, screen)) return WindowAtIn(child, screen);
  }
  return w;
}

Hit HitAt(POINT screen) {
  Hit hit;
  for (HWND top : TopLevelWindowsTopFirst()) {
    WindowRef w = FindWindow(top);
    if (!w || !w->visible || w->destroying || !PtInRect(&w->rect, screen)) continue;
    hit.window = WindowAtIn(w, screen);
    break;
  }
  if (!hit.window) return hit;
  POINT o = WindowOriginOnScreen(*hit.window);
  hit.inWindow = POINT{screen.x - o.x, screen.y - o.y};
  RECT c = ClientRectInWindow(*hit.window);
  hit.client = PtInRect(&c, hit.inWindow) != FALSE;
  return hit;
}

WPARAM KeyStateFlags() {
  WPARAM flags = 0;
  if (g_keyDown[VK_LBUTTON]) flags |= MK_LBUTTON;
  if (g_keyDown[VK_RBUTTON]) flags |= MK_RBUTTON;
  if (g_keyDown[VK_MBUTTON]) flags |= MK_MBUTTON;
  if (g_keyDown[VK_SHIFT]) flags |= MK_SHIFT;
  if (g_keyDown[VK_CONTROL]) flags |= MK_CONTROL;
  return flags;
}

unsigned ButtonKey(MouseButton b) {
  return b == MouseButton::left ? VK_LBUTTON : b == MouseButton::right ? VK_RBUTTON : VK_MBUTTON;
}

// Relies on each button's down, up and double-click messages being consecutive numbers: a right
// release is 0x204 + 1 = 0x205.
UINT ButtonMessage(MouseButton b, int kind) {  // kind 0 down, 1 up, 2 double click
  UINT base = b == MouseButton::left ? WM_LBUTTONDOWN : b == MouseButton::right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  return base + UINT(kind);
}

// Without a live focus window, keys fall back to the active window; null means the event is
// dropped.
HWND KeyTarget() {
  if (FindWindow(g_focus)) return g_focus;
  return FindWindow(g_active) ? g_active : nullptr;
}

// The position comes from g_pointer, not from the event, so the pointer must have been moved
// before this is called.
MSG Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const InputEvent& e) {
  return MSG{window, message, wParam, lParam, DWORD(e.time), g_pointer};
}

// Each coordinate is cut to 16 bits. Under capture the pointer may be left of or above the client
// area, and -1 then travels as 0xFFFF, which the receiver must read as signed.
LPARAM ClientPoint(const Window& w, POINT screen) {
  POINT p = screen;
  ScreenToClient(w.handle, &p);
  return MAKELPARAM(p.x, p.y);
}

void SendScroll(HWND window, int bar, int code, int position) {
  Send(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, position), 0);
}

// A left press on a frame: scroll bars start tracking, the close box closes.
void PressNonClient(const Hit& hit) {
  Window& w = *hit.window;
  for (int bar : {SB_VERT, SB_HORZ}) {
    ScrollHit part = HitScrollBar(w, bar, hit.inWindow);
    if (part == ScrollHit::none) continue;
    // Tracking is set before any scroll message goes out, so that the state is in place while the
    // window handles it.
    g_tracking = Tracking{w.handle, bar, part, 0, 0};
    // Indexed by the value of ScrollHit, so its order must follow that enum. The -1 entries are
    // not sent: a miss and the thumb are dealt with before the lookup.
    static constexpr int codes[] = {-1, SB_LINEUP, SB_PAGEUP, -1, SB_PAGEDOWN, SB_LINEDOWN};
    if (part == ScrollHit::thumb) {
      int along = bar == SB_VERT ? hit.inWindow.y : hit.inWindow.x;
      // Remembers where on the thumb the press fell, so that it does not jump to the pointer. If
      // the thumb starts at 40 and the press is at 46, the offset is 6 for the whole drag.
      g_tracking.grabOffset = along - ThumbStart(w, bar);
      g_tracking.position = (bar == SB_VERT ? w.vertical : w.horizontal).pos;
    } else {
      SendScroll(w.handle, bar, codes[int(part)], 0);
    }
    return;
  }
  Insets in = NonClientInsets(w);
  int width = w.rect.right - w.rect.left;
  // The close box is a square as wide as the caption is high, at the caption's right end. With
  // width 200, border 1 and caption 20 it covers x from 179 and y below 21. The command is posted,
  // so the close runs after this event has been routed.
  if (in.caption && (w.style & WS_SYSMENU) && hit.inWindow.y < in.border + in.caption &&
      hit.inWindow.x >= width - in.border - in.caption)
    PostMessageA(w.handle, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DragScrollThumb(POINT screen) {
  WindowRef w = FindWindow(g_tracking.window);
  if (!w) return;
  POINT o = WindowOriginOnScreen(*w);
  int position = ScrollPositionAt(*w, g_tracking.bar, POINT{screen.x - o.x, screen.y - o.y}, g_tracking.grabOffset);
  // Pointer moves that leave the scroll position unchanged send nothing.
  if (position == g_tracking.position) return;
  g_tracking.position = position;
  (g_tracking.bar == SB_VERT ? w->vertical : w->horizontal).trackPos = position;
  SendScroll(w->handle, g_tracking.bar, SB_THUMBTRACK, position);
}

// Tracking is cleared before the messages go out, so their handlers already find the drag
// finished. A thumb reports its final position first; every part then ends with SB_ENDSCROLL.
void ReleaseScrollBar() {
  Tracking t = g_tracking;
  g_tracking = Tracking{};
  if (!FindWindow(t.window)) return;
  if (t.hit == ScrollHit::thumb) SendScroll(t.window, t.bar, SB_THUMBPOSITION, t.position);
  SendScroll(t.window, t.bar, SB_ENDSCROLL, 0);
}

// Returns false when the press hit nothing or was used up by a frame; only a press in a client
// area fills `out`. A captured press counts as a client press wherever the pointer is. The key
// state is set first so that the message's flags include the button itself.
bool RouteButtonDown(const InputEvent& e, MSG& out) {
  g_keyDown[ButtonKey(e.button)] = true;
  Hit hit = g_capture && FindWindow(g_capture) ? Hit{FindWindow(g_capture), true, {0, 0}} : HitAt(g_pointer);
  if (!hit.window) return false;
  if (HWND top = TopLevelOf(hit.window->handle); top != g_active) ActivateWindow(top);
  // Activation sends messages, and their handlers may have destroyed the window that was hit.
  if (!FindWindow(hit.window->handle)) return false;
  if (!hit.client) {
    if (e.button == MouseButton::left) PressNonClient(hit);
    return false;
  }
  int kind = 0;
  bool wantsDouble = hit.window->windowClass->info.style & CS_DBLCLKS;
  // Example: presses at times 1000 and 1400, at (10, 10) and (12, 9), are 400 ms and at most 2
  // pixels apart and make a double click. A second press at (13, 10) would start a new pair.
  if (wantsDouble && g_lastPress.window == hit.window->handle && g_lastPress.button == e.button &&
      e.time - g_lastPress.time <= kDoubleClickTime && std::abs(g_pointer.x - g_lastPress.at.x) <= kDoubleClickBox / 2 &&
      std::abs(g_pointer.y - g_lastPress.at.y) <= kDoubleClickBox / 2) {
    kind = 2;
    g_lastPress = LastPress{};
  } else {
    g_lastPress = LastPress{hit.window->handle, e.button, e.time, g_pointer};
  }
  out = Message(hit.window->handle, ButtonMessage(e.button, kind), KeyStateFlags(), ClientPoint(*hit.window, g_pointer), e);
  return true;
}

bool RouteMouse(const InputEvent& e, MSG& out) {
  using Kind = InputEvent::Kind;
  // While a scroll bar is followed, moves do not reach the window as mouse messages, even when the
  // part held is an arrow and nothing is dragged.
  if (e.kind == Kind::mouseMove && g_tracking.window) {
    if (g_tracking.hit == ScrollHit::thumb) DragScrollThumb(g_pointer);
    return false;
  }
  if (e.kind == Kind::buttonUp) {
    // Cleared before the flags are built, so a release message does not show its own button as
    // held. The release of any button ends scroll bar tracking.
    g_keyDown[ButtonKey(e.button)] = false;
    if (g_tracking.window) {
      ReleaseScrollBar();
      return false;
    }
  }
  if (e.kind == Kind::buttonDown) return RouteButtonDown(e, out);
  Hit hit = g_capture && FindWindow(g_capture) ? Hit{FindWindow(g_capture), true, {0, 0}} : HitAt(g_pointer);
  if (!hit.window || !hit.client) return false;
  UINT message = e.kind == Kind::mouseMove ? WM_MOUSEMOVE : ButtonMessage(e.button, 1);
  out = Message(hit.window->handle, message, KeyStateFlags(), ClientPoint(*hit.window, g_pointer), e);
  return true;
}

bool RouteKey(const InputEvent& e, MSG& out) {
  using Kind = InputEvent::Kind;
  bool down = e.kind == Kind::keyDown;
  unsigned key = e.virtualKey & 0xFF;
  // Read before the update below, since it tells a repeated press from a first one.
  bool wasDown = g_keyDown[key];
  g_keyDown[key] = down;
  // The left and right variants also drive the general key, which KeyStateFlags and
  // TranslateMessage look at.
  if (key == VK_LSHIFT || key == VK_RSHIFT) g_keyDown[VK_SHIFT] = down;
  if (key == VK_LCONTROL || key == VK_RCONTROL) g_keyDown[VK_CONTROL] = down;
  if (key == VK_LMENU || key == VK_RMENU) g_keyDown[VK_MENU] = down;
  HWND target = KeyTarget();
  if (!target) return false;
  bool alt = e.alt || g_keyDown[VK_MENU];
  // With Alt held (and for Alt itself and F10) keys are system keys.
  bool system = alt || key == VK_MENU || key == VK_F10;
  if (!down && key == VK_MENU) system = true;
  UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  // Bit 0 is a repeat count of one, bit 29 says Alt is held, bit 30 that the key was down before,
  // bit 31 that it is being released. Holding A gives 0x00000001, then 0x40000001 for repeats and
  // 0xC0000001 on release.
  LPARAM lParam = 1 | (alt && key != VK_MENU ? (1 << 29) : 0) | ((wasDown || !down) ? (1 << 30) : 0) |
                  (down ? 0 : LPARAM(1u << 31));
  out = Message(target, message, key, lParam, e);
  return true;
}

}  // namespace

// Does nothing for an unknown or already active window. g_active is set before anything is sent,
// so the SetFocus call at the end finds the window active and does not come back here. Focus
// already on one of its descendants stays there.
void ActivateWindow(HWND window) {
  WindowRef w = FindWindow(window);
  if (!w || g_active == window) return;
  HWND previous = g_active;
  g_active = window;
  RaiseTopLevel(window);
  CurrentScreen().windowRaised(w->id);
  Send(window, WM_ACTIVATE, 1 /* WA_ACTIVE */, reinterpret_cast<LPARAM>(previous));
  if (!g_focus || !IsDescendantOf(g_focus, window)) SetFocus(window);
}

// True means `out` holds a message for the caller to deliver; false means the event was dropped or
// dealt with here.
bool RouteInput(const InputEvent& event, MSG& out) {
  using Kind = InputEvent::Kind;
  // Events that name a window carry coordinates relative to it: (5, 7) in a window at (100, 50)
  // becomes (105, 57) on the screen.
  POINT at{event.x, event.y};
  if (event.window)
    for (const WindowRef& w : AllWindows())
      if (w->id == event.window) at.x += w->rect.left, at.y += w->rect.top;
  switch (event.kind) {
    case Kind::keyDown:
    case Kind::keyUp:
      return RouteKey(event, out);
    case Kind::character:
      if (HWND target = KeyTarget()) {
        out = Message(target, WM_CHAR, event.character, 1, event);
        return true;
      }
      return false;
    case Kind::wheel:
      if (HWND target = KeyTarget()) {
        // Unlike the button and move messages, the wheel carries screen coordinates.
        out = Message(target, WM_MOUSEWHEEL, MAKEWPARAM(KeyStateFlags(), event.wheelDelta),
                      MAKELPARAM(g_pointer.x, g_pointer.y), event);
        return true;
      }
      return false;
    case Kind::close:
      for (const WindowRef& w : AllWindows())
        if (w->id == event.window && !(w->style & WS_CHILD)) {
          // Delivered as a system command, so the window may handle it itself; left to
          // DefWindowProcA, it becomes WM_CLOSE.
          out = Message(w->handle, WM_SYSCOMMAND, SC_CLOSE, 0, event);
          return true;
        }
      return false;
    case Kind::moved:
      for (const WindowRef& w : AllWindows())
        if (w->id == event.window && !(w->style & WS_CHILD)) ApplyDesktopMove(w->handle, event.rect, event.frame);
      return false;
    case Kind::buttonDown:
    case Kind::buttonUp:
      // A press somewhere else first moves the pointer there, as a real mouse would.
      if (at.x != g_pointer.x || at.y != g_pointer.y) {
        InputEvent move = event;
        move.kind = Kind::mouseMove;
        move.window = 0, move.x = at.x, move.y = at.y;
        InputEvent again = event;
        // The coordinates are already the screen's; keeping the window id would add its origin a
        // second time.
        again.window = 0, again.x = at.x, again.y = at.y;
        MessageQueue& q = ThreadQueue();
        // The press goes to the front of the queue, ahead of later input. When it is routed again
        // the pointer is already there, so it passes straight to RouteMouse.
        q.raw.insert(q.raw.begin(), again);
        return RouteInput(move, out);
      }
      return RouteMouse(event, out);
    case Kind::mouseMove:
      MovePointer(at);
      return RouteMouse(event, out);
  }
  return false;
}

// Drops every reference to the window or its descendants without sending messages, so no
// WM_KILLFOCUS or WM_ACTIVATE results.
void ForgetWindowInInput(HWND window) {
  auto gone = [&](HWND h) { return h && (h == window || IsDescendantOf(h, window)); };
  if (gone(g_focus)) g_focus = nullptr;
  if (gone(g_active)) g_active = nullptr;
  if (gone(g_capture)) g_capture = nullptr;
  if (gone(g_tracking.window)) g_tracking = Tracking{};
  if (gone(g_lastPress.window)) g_lastPress = LastPress{};
}

POINT PointerPosition() {
  uint64_t packed = g_sharedPointer;
  // The int32_t casts bring back the sign: a half of 0xFFFFFFFF reads as -1.
  return POINT{LONG(int32_t(packed >> 32)), LONG(int32_t(packed & 0xFFFFFFFF))};
}

}  // namespace vorlix

using namespace vorlix;

// The old window hears WM_KILLFOCUS while g_focus still names it. g_focus then changes before
// ActivateWindow runs, which would otherwise move the focus to the top-level window. Null takes
// the focus away, and keys then go to the active window; an unknown handle changes nothing.
HWND SetFocus(HWND window) {
  HWND previous = FindWindow(g_focus) ? g_focus : nullptr;
  if (window && !FindWindow(window)) return nullptr;
  if (window == previous) return previous;
  if (previous) Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  g_focus = window;
  if (window) {
    if (HWND top = TopLevelOf(window); top != g_active) ActivateWindow(top);
    Send(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  return previous;
}

HWND GetFocus() { return FindWindow(g_focus) ? g_focus : nullptr; }
HWND GetActiveWindow() { return FindWindow(g_active) ? g_active : nullptr; }

HWND SetActiveWindow(HWND window) {
  HWND previous = GetActiveWindow();
  ActivateWindow(TopLevelOf(window));
  return previous;
}

BOOL SetForegroundWindow(HWND window) {
  if (!FindWindow(window)) return FALSE;
  ActivateWindow(TopLevelOf(window));
  return TRUE;
}

// An unknown handle or null leaves the present capture in place; ReleaseCapture is what ends it.
HWND SetCapture(HWND window) {
  HWND previous = GetCapture();
  if (FindWindow(window)) g_capture = window;
  return previous;
}

BOOL ReleaseCapture() {
  g_capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return FindWindow(g_capture) ? g_capture : nullptr; }

// Only the high bit is reported, which makes the SHORT negative for a held key; the toggle bit is
// not kept.
SHORT GetKeyState(int virtualKey) { return g_keyDown[virtualKey & 0xFF] ? SHORT(0x8000) : 0; }
SHORT GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }
UINT GetDoubleClickTime() { return kDoubleClickTime; }

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = g_pointer;
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = g_cursor;
  g_cursor = cursor;
  return previous;
}

// Key presses become characters as a US keyboard types them: letters lower
// case unless Shift is held (I gives 0x69, Shift+I 0x49), Control+letter a
// control code, and the keys that type a control character (Enter, Tab,
// Backspace, Escape) give it.
static int CharacterOf(unsigned key, bool shift, bool control) {
  // Control wins over Shift: with or without Shift, Control+C gives 'C' - 'A' + 1 = 3.
  if (key >= 'A' && key <= 'Z') return control ? int(key - 'A' + 1) : shift ? int(key) : int(key - 'A' + 'a');
  // From here on, keys held with Control give no character, Enter and Tab included.
  if (control) return 0;
  // The string lists the shifted signs in the order of the digits 0 to 9, so Shift+2 picks index
  // 2, '@'.
  if (key >= '0' && key <= '9') return shift ? ")!@#$%^&*("[key - '0'] : int(key);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return int('0' + key - VK_NUMPAD0);
  switch (key) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_TAB: return '\t';
    case VK_BACK: return 8;
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case 0xBA: return shift ? ':' : ';';
    case 0xBB: return shift ? '+' : '=';
    case 0xBC: return shift ? '<' : ',';
    case 0xBD: return shift ? '_' : '-';
    case 0xBE: return shift ? '>' : '.';
    case 0xBF: return shift ? '?' : '/';
    case 0xC0: return shift ? '~' : '`';
    case 0xDB: return shift ? '{' : '[';
    case 0xDC: return shift ? '|' : '\\';
    case 0xDD: return shift ? '}' : ']';
    case 0xDE: return shift ? '"' : '\'';
    default: return 0;
  }
}

// The result says whether the message was a key press, not whether a character came of it. The
// character is posted to the queue and uses the Shift and Control state at the time of this call.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  int c = CharacterOf(unsigned(msg->wParam) & 0xFF, g_keyDown[VK_SHIFT], g_keyDown[VK_CONTROL]);
  if (c) PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, WPARAM(c), msg->lParam);
  return TRUE;
}

namespace vorlix {

void ResetInputState() {
  g_focus = g_active = g_capture = nullptr;
  // Goes through MovePointer so that the copy read by other threads is reset as well.
  MovePointer(POINT{0, 0});
  for (bool& down : g_keyDown) down = false;
  g_lastPress = LastPress{};
  g_tracking = Tracking{};
}

}  // namespace vorlix
