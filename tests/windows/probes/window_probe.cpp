// The window manager's side of what the player relies on, as a recorded
// sequence: creation of a window and its child, showing and painting, the
// queue's order of posted messages, paints and timers, moving, scroll bars,
// closing and destruction. Only the messages the player handles are
// recorded; each step of the program is marked between them.
//   vorlix-window-probe OUT.txt
#include <cstdio>

#include "probe_output.h"

namespace {

// Takes a pop-up window and its child through creation, showing, queued work, resizing, scroll
// bars and closing, and logs what arrives on the way. Procedure notes both handles itself, passes
// each message to Record and then handles it or hands it to DefWindowProcA. main writes a step
// line before an action, so messages sent during the call are logged after that line. Pump runs
// until the second timer tick has led to a quit message, and only then do the later steps follow.
HWND parent = nullptr, child = nullptr;
int timerTicks = 0;

const char* WindowName(HWND window) {
  if (window == parent) return "parent";
  if (window == child) return "child";
  return "other";
}

void Step(const char* what) { std::fprintf(probe::Out(), "step %s\n", what); }

void Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const char* name = WindowName(window);
  FILE* out = probe::Out();
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      // The creation parameter is a plain number carried in a pointer: 42 for the parent, 0 for
      // the child.
      std::fprintf(out, "message %s WM_CREATE param=%ld %dx%d\n", name, long(reinterpret_cast<intptr_t>(create->lpCreateParams)),
                   create->cx, create->cy);
      break;
    }
    case WM_SIZE: std::fprintf(out, "message %s WM_SIZE %u %dx%d\n", name, unsigned(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_ERASEBKGND: std::fprintf(out, "message %s WM_ERASEBKGND\n", name); break;
    case WM_PAINT: std::fprintf(out, "message %s WM_PAINT\n", name); break;
    case WM_TIMER: std::fprintf(out, "message %s WM_TIMER %u\n", name, unsigned(wParam)); break;
    case WM_CLOSE: std::fprintf(out, "message %s WM_CLOSE\n", name); break;
    case WM_DESTROY: std::fprintf(out, "message %s WM_DESTROY\n", name); break;
    case WM_NCDESTROY: std::fprintf(out, "message %s WM_NCDESTROY\n", name); break;
    default:
      if (message >= WM_USER && message < WM_USER + 100)
        std::fprintf(out, "message %s WM_USER+%u %u\n", name, message - WM_USER, unsigned(wParam));
  }
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE arrives before CreateWindowExA returns, so the handles must be stored here for
  // WM_CREATE to be logged under the right name. The first window created becomes the parent, the
  // second the child.
  if (message == WM_NCCREATE && !parent) parent = window;
  else if (message == WM_NCCREATE && !child) child = window;
  Record(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint validates the update region; without it the window would be sent WM_PAINT again
      // and again.
      BeginPaint(window, &paint);
      std::fprintf(probe::Out(), "paint %s erase=%d %ld,%ld-%ld,%ld\n", WindowName(window), paint.fErase ? 1 : 0,
                   long(paint.rcPaint.left), long(paint.rcPaint.top), long(paint.rcPaint.right),
                   long(paint.rcPaint.bottom));
      EndPaint(window, &paint);
      return 0;
    }
    // A non-zero answer says the background is done, which BeginPaint reflects in fErase.
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
      // The second tick stops the timer and posts the message whose handler ends the loop with
      // code 7.
      if (++timerTicks == 2) {
        KillTimer(window, wParam);
        PostMessageA(window, WM_USER + 3, 0, 0);
      }
      return 0;
    case WM_USER + 3: PostQuitMessage(7); return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void Pump() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // The loop ends on WM_QUIT, whose wParam is the code given to PostQuitMessage.
  probe::Value("quit-code", {long(message.wParam)});
}

void ScrollBars() {
  // Windows limits the position to max - page + 1: 95 in "scroll-clamped" becomes 99 - 10 + 1 =
  // 90, and 300 in "scroll-again" becomes 199 - 50 + 1 = 150.
  struct Case {
    const char* name;
    int min, max;
    UINT page;
    int pos;
  } cases[] = {
      {"scroll-range", 0, 99, 10, 40},
      {"scroll-clamped", 0, 99, 10, 95},
      {"scroll-empty", 0, 0, 0, 0},
      {"scroll-page-covers", 0, 9, 20, 0},
      {"scroll-again", 0, 199, 50, 300},
  };
  for (const Case& c : cases) {
    Step(c.name);
    SCROLLINFO info{sizeof info, SIF_ALL, c.min, c.max, c.page, c.pos, 0};
    const int returned = SetScrollInfo(parent, SB_VERT, &info, TRUE);
    SCROLLINFO back{sizeof back, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(parent, SB_VERT, &back);
    RECT client;
    GetClientRect(parent, &client);
    // The style bit tells whether the bar is showing; a visible bar also narrows the client area
    // recorded with it.
    const long shown = (GetWindowLongA(parent, GWL_STYLE) & WS_VSCROLL) != 0;
    probe::Value(c.name, {long(returned), long(back.nMin), long(back.nMax), long(back.nPage), long(back.nPos), shown,
                          long(client.right), long(client.bottom)});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !(probe::Out() = std::fopen(argv[1], "w"))) return 2;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "VorlixProbe";
  probe::Value("registered", {RegisterClassA(&wc) != 0});
  probe::Value("registered-twice", {RegisterClassA(&wc) != 0});

  Step("create");
  CreateWindowExA(0, "VorlixProbe", "probe", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr, instance,
                  reinterpret_cast<void*>(intptr_t(42)));
  Step("create child");
  CreateWindowExA(0, "VorlixProbe", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, parent, nullptr, instance, nullptr);
  Step("show");
  ShowWindow(parent, SW_SHOW);
  Step("update");
  // UpdateWindow sends WM_PAINT straight to the procedure, past the queue.
  UpdateWindow(parent);
  Step("queue");
  PostMessageA(parent, WM_USER + 1, 11, 0);
  RECT part{20, 30, 60, 70};
  InvalidateRect(parent, &part, TRUE);
  SetTimer(parent, 5, 30, nullptr);
  // Posted after the invalidation and the timer, yet Windows delivers posted messages ahead of
  // WM_PAINT and WM_TIMER, and the log shows that order.
  PostMessageA(parent, WM_USER + 2, 22, 0);
  Pump();
  Step("move");
  MoveWindow(parent, 0, 0, 300, 200, TRUE);
  Step("moved");
  ScrollBars();
  Step("close");
  // Being sent, not posted, this returns only after DefWindowProcA has turned it into WM_CLOSE and
  // destroyed the parent along with its child.
  SendMessageA(parent, WM_SYSCOMMAND, SC_CLOSE, 0);
  Step("closed");
  probe::Value("window-left", {IsWindow(parent) != 0, IsWindow(child) != 0});
  std::fclose(probe::Out());
  return 0;
}
