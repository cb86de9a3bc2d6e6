// Pacing between transition steps. The elapsed time is an unsigned
// difference, so a tick count that wraps around during a step still ends it
// on time. A message is taken with PM_REMOVE right when one is seen: the
// same message GetMessageA would return, without any chance of blocking.
// While the view is in a transition its paint handler leaves the update
// region alone, so a WM_PAINT can be waiting at every step; the platform
// hands it out again only after time has moved on, which the Sleep(1)
// between polls provides.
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

}  // namespace

int PaceFrame(DWORD stepStart, DWORD interval) {
  if (interval == 0) return 0;
  GdiFlush();
  while (GetTickCount() - stepStart <= interval) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      Sleep(1);
      continue;
    }
    if (const int result = EndingResult(msg)) return result;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
