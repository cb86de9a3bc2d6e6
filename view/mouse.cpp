// Mouse buttons become notifications; movement restarts the cursor-hiding
// countdown. The view calls ShowCursor(FALSE) once when it hides the cursor
// and ShowCursor(TRUE) once when it shows it again, and cursorHidden says
// which came last, so the system's cursor count is always left balanced.
//
// A press that ended a transition never reached the view; its release is
// dropped too (a new press of that button forgets it).
//
// A double click arrives as press, release, double-click message, release:
// the double-click message does not mark its button as pressed, which is why
// a left double click notifies 8, 9, 1 and no second 9.
#include "view/mouse.h"

namespace {

constexpr uint32_t OTHER_THAN_RIGHT = VIEW_BUTTON_MIDDLE | VIEW_BUTTON_LEFT;

void ForgetPress(CBmp* view) { view->pressX = view->pressY = -1; }

// True when this release belongs to a press that ended a transition.
bool DropRelease(CBmp* view, uint32_t button) {
  if (!(view->transitionButtons & button)) return false;
  view->transitionButtons &= ~button;
  return true;
}

void OnMove(CBmp* view, int x, int y) {
  const bool moved = x != view->lastX || y != view->lastY;
  if (moved) CursorShow(view);
  view->lastX = x;
  view->lastY = y;
  if (moved) CursorRestart(view);
}

void OnLeftDown(CBmp* view, int x, int y) {
  view->buttons |= VIEW_BUTTON_LEFT;
  if (view->bitmap) {
    view->pressX = x;
    view->pressY = y;
  }
  ViewNotify(view, CBMP_LEFT_DOWN, x, y);
}

void OnLeftUp(CBmp* view, int x, int y) {
  const bool seen = view->buttons & VIEW_BUTTON_LEFT;
  view->buttons &= ~VIEW_BUTTON_LEFT;
  if (seen) ViewNotify(view, CBMP_LEFT_UP, x, y);
}

void OnLeftDoubleClick(CBmp* view, int x, int y) {
  if (!view->bitmap) {
    ViewNotify(view, CBMP_LEFT_DOUBLE_CLICK, x, y);
    return;
  }
  CursorShow(view);
  if (ViewNotify(view, CBMP_LEFT_DOUBLE_CLICK, x, y)) CursorRestart(view);
}

void OnRightDown(CBmp* view, int x, int y) {
  if (view->buttons & OTHER_THAN_RIGHT) ForgetPress(view);
  view->buttons |= VIEW_BUTTON_RIGHT;
  ViewNotify(view, CBMP_RIGHT_DOWN, x, y);
}

void OnRightUp(CBmp* view, int x, int y) {
  if (view->buttons & OTHER_THAN_RIGHT) ForgetPress(view);
  view->buttons &= ~VIEW_BUTTON_RIGHT;
  CursorShow(view);
  if (!view->bitmap) {
    ViewNotify(view, CBMP_RIGHT_UP, x, y);
    return;
  }
  if (view->buttons == 0) {
    const bool atPress = x == view->pressX && y == view->pressY;
    if (!ViewNotify(view, atPress ? CBMP_RIGHT_CLICK_AT_PRESS : CBMP_RIGHT_UP, x, y)) return;
  }
  CursorRestart(view);
}

void OnMiddleUp(CBmp* view, int x, int y) {
  ForgetPress(view);
  view->buttons &= ~VIEW_BUTTON_MIDDLE;
  if ((view->bitmap || view->frame) && view->buttons == 0) ViewNotify(view, CBMP_MIDDLE_UP, x, y);
}

}  // namespace

bool ViewNotify(CBmp* view, int code, int x, int y) {
  if (!view->notify) return true;
  HWND window = view->hwnd;
  CBmpNotify n{};
  n.code = code;
  n.view = window;
  n.x = x;
  n.y = y;
  n.userData = view->notifyData;
  view->notify(&n);
  return IsWindow(window) && CBmpFromWindow(window) == view;
}

void CursorShow(CBmp* view) {
  if (view->hideDelay == 0) return;
  if (view->hideTimerOn) {
    KillTimer(view->hwnd, VIEW_HIDE_TIMER);
    view->hideTimerOn = 0;
  }
  if (view->cursorHidden) {
    ShowCursor(TRUE);
    view->cursorHidden = 0;
  }
}

void CursorRestart(CBmp* view) {
  if (view->hideDelay == 0 || view->hideTimerOn) return;
  view->hideTimerOn = 1;
  SetTimer(view->hwnd, VIEW_HIDE_TIMER, static_cast<UINT>(view->hideDelay), nullptr);
}

void ViewHideTimer(CBmp* view) {
  KillTimer(view->hwnd, VIEW_HIDE_TIMER);  // one-shot
  view->hideTimerOn = 0;
  if (!view->cursorHidden) {
    ShowCursor(FALSE);
    view->cursorHidden = 1;
  }
}

void CBmpSetCursorHideDelay(HWND window, int milliseconds) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) return;
  if (milliseconds != 0) {
    // A countdown already running keeps its old period until it is restarted.
    if (!view->cursorHidden && !view->hideTimerOn) {
      SetTimer(view->hwnd, VIEW_HIDE_TIMER, static_cast<UINT>(milliseconds), nullptr);
      view->hideTimerOn = 1;
    }
    view->hideDelay = milliseconds;
    return;
  }
  KillTimer(view->hwnd, VIEW_HIDE_TIMER);
  view->hideTimerOn = 0;
  if (view->cursorHidden) {
    ShowCursor(TRUE);
    view->cursorHidden = 0;
  }
  view->hideDelay = 0;
}

void ViewMouse(CBmp* view, UINT message, int x, int y) {
  switch (message) {
    case WM_MOUSEMOVE: OnMove(view, x, y); break;
    case WM_LBUTTONDOWN:
      view->transitionButtons &= ~VIEW_BUTTON_LEFT;
      OnLeftDown(view, x, y);
      break;
    case WM_LBUTTONUP:
      if (!DropRelease(view, VIEW_BUTTON_LEFT)) OnLeftUp(view, x, y);
      break;
    case WM_LBUTTONDBLCLK: OnLeftDoubleClick(view, x, y); break;
    case WM_RBUTTONDOWN:
      view->transitionButtons &= ~VIEW_BUTTON_RIGHT;
      OnRightDown(view, x, y);
      break;
    case WM_RBUTTONUP:
      if (!DropRelease(view, VIEW_BUTTON_RIGHT)) OnRightUp(view, x, y);
      break;
    case WM_MBUTTONDOWN:
      ForgetPress(view);
      view->buttons |= VIEW_BUTTON_MIDDLE;
      break;
    case WM_MBUTTONUP: OnMiddleUp(view, x, y); break;
    case WM_MBUTTONDBLCLK:
      ForgetPress(view);
      ViewNotify(view, CBMP_MIDDLE_DOUBLE_CLICK, x, y);
      break;
    default: break;
  }
}
