// Pacing between transition steps. The elapsed time is an unsigned
// difference, so a tick count that wraps around during a step still ends it
// on time. A message is taken with PM_REMOVE right when one is seen: the
// same message GetMessageA would return, without any chance of blocking.
// While the view is in a transition its paint handler leaves the update
// region alone, so a WM_PAINT can be waiting at every step; the platform
// hands it out again only after time has moved on, which the Sleep(1)
// between polls provides.
//
// Once the interval is over, posted messages and input still waiting are
// taken before the step ends: they come out of the queue before paint and
// timer messages, so the first paint or timer message seen then means the
// queue holds nothing the user sent, and the wait ends after it. A bound on
// those late messages keeps a handler that posts to itself from holding the
// step for ever.
#include "transition/pace_frame.h"

namespace {

// The transition's result for a message that ends it, else 0.
int EndingResult(const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
      return msg.wParam == VK_ESCAPE ? TRANSITION_CLOSE : 0;
    case WM_LBUTTONDBLCLK:
      return TRANSITION_CLOSE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return TRANSITION_SKIP;
    default:
      return 0;
  }
}

bool MadeByTheSystem(const MSG& msg) { return msg.message == WM_PAINT || msg.message == WM_TIMER; }

constexpr int kLateMessages = 256;

}  // namespace

int PaceTransitionStep(DWORD stepStart, DWORD interval, const int32_t* cutShort, MSG* ending, bool inputEnds) {
  if (interval == 0) return 0;
  GdiFlush();
  int lateMessages = 0;
  for (;;) {
    const bool late = GetTickCount() - stepStart > interval;
    if (late && lateMessages++ >= kLateMessages) return 0;
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (late) return 0;
      Sleep(1);
      continue;
    }
    if (const int result = inputEnds ? EndingResult(msg) : 0) {
      if (ending) *ending = msg;
      return result;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (cutShort && *cutShort) {
      if (ending) *ending = msg;
      return TRANSITION_SKIP;
    }
    if (late && MadeByTheSystem(msg)) return 0;
  }
}

int PaceFrame(DWORD stepStart, DWORD interval) { return PaceTransitionStep(stepStart, interval, nullptr, nullptr); }
