// What the user and the clock ask of the show: keys, the 'i' and 'q'
// characters, the wheel, timer ticks, posted go-to requests and the view's
// click notices. Each only chooses a request kind for SlideGoTo, or ends the show.
#include "slide_change.h"
#include "slide_goto.h"
#include "slide_handlers.h"
#include "slide_help.h"
#include "slide_kiosk.h"
#include "slide_pause_mark.h"
#include "slide_window.h"

namespace {

// Space and Pause: pause or resume an auto-advancing show, else go forward.
// During a change the timer is stopped until the change ends; what the key
// decides then is whether the change arms it again.
void PauseOrNext(HWND window, SlideShow* show) {
  if (!(show->flags & SHOW_AUTO_ADVANCE)) {
    SlideGoTo(window, GOTO_NEXT);
    return;
  }
  if (SlideChangeRunning(show)) {
    SlideChangePauseOrResume(show);
  } else if (show->timerId != 0) {
    KillTimer(window, ID_SLIDE_TIMER);
    show->timerId = 0;
  } else {
    show->timerId = SetTimer(window, ID_SLIDE_TIMER, SLIDE_RESUME_MS, nullptr);
  }
  SlideShowPauseMark(show);
}

// 'i' toggles the caption. The next picture change applies the rule that
// shows captions only in full-screen shows.
void ToggleCaption(SlideShow* show) {
  if (show->flags & SHOW_CAPTION) {
    show->flags &= ~SHOW_CAPTION;
    CBmpSetCaption(show->view, nullptr, nullptr, nullptr);
  } else {
    CBmpSetCaption(show->view, show->captionText, show->font, &show->captionStyle);
    show->flags |= SHOW_CAPTION;
  }
}

// 'q' is how people who use other viewers quit; it ends the show as Escape
// does, and Escape during a change also cuts its transition short.
void EndByKey(HWND window, SlideShow* show) {
  CBmpEndTransition(show->view);
  SlideEnd(window);
}

}  // namespace

LRESULT SlideOnKeyDown(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
  SlideShow* show = SlideFromWindow(window);
  if (!show) return 0;
  if (SlideIsKiosk(show)) {
    SlideKioskKey(window, show, wParam, lParam);
    return 0;
  }
  if (SlideHelpTakesKey(window, show, wParam)) return 0;
  switch (wParam) {
    case VK_BACK:
    case VK_LEFT:
    case VK_UP:
      SlideGoTo(window, GOTO_PREVIOUS);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      SlideGoTo(window, GOTO_NEXT);
      break;
    case VK_SPACE:
    case VK_PAUSE:
      PauseOrNext(window, show);
      break;
    case VK_PRIOR:
      SlideGoTo(window, GOTO_PREVIOUS_STORED);
      break;
    case VK_NEXT:
      SlideGoTo(window, GOTO_NEXT_STORED);
      break;
    case VK_HOME:
      SlideGoTo(window, GOTO_FIRST);
      break;
    case VK_END:
      SlideGoTo(window, GOTO_LAST);
      break;
    case VK_ESCAPE:
      SlideEnd(window);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT SlideOnSysKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SlideShow* show = SlideFromWindow(window);
  if (!show || !SlideIsKiosk(show)) return DefWindowProcA(window, message, wParam, lParam);
  SlideKioskKey(window, show, wParam, lParam);
  return 0;
}

LRESULT SlideOnChar(HWND window, UINT, WPARAM wParam, LPARAM) {
  SlideShow* show = SlideFromWindow(window);
  if (!show || SlideIsKiosk(show) || SlideHelpTakesChar(show, wParam)) return 0;
  switch (wParam) {
    case 'i':
      ToggleCaption(show);
      break;
    case 'q':
    case 'Q':
      EndByKey(window, show);
      break;
    default:
      break;
  }
  return 0;
}

// The timer is killed but still counted as running, so the go-to arms it again.
LRESULT SlideOnTimer(HWND window, UINT, WPARAM, LPARAM) {
  SlideShow* show = SlideFromWindow(window);
  if (!show) return 0;
  if (show->timerId != 0) KillTimer(window, ID_SLIDE_TIMER);
  SlideGoTo(window, show->timerKind);
  return 0;
}

LRESULT SlideOnWheel(HWND window, UINT, WPARAM wParam, LPARAM) {
  SlideShow* show = SlideFromWindow(window);
  if (!show || SlideIsKiosk(show) || SlideChangeDropsWheel(show) || SlideHelpTakesWheel(show)) return 0;
  SlideGoToByWheel(window, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? GOTO_PREVIOUS : GOTO_NEXT);
  return 0;
}

LRESULT SlideOnGoTo(HWND window, UINT, WPARAM wParam, LPARAM) {
  SlideGoTo(window, int32_t(wParam));
  return 0;
}

// Posted, not called: the change runs after the view's mouse handling returns.
int SlideNotify(CBmpNotify* notify) {
  HWND parent = GetParent(notify->view);
  auto* show = static_cast<SlideShow*>(notify->userData);
  if (!show || SlideIsKiosk(show) || SlideHelpTakesNotice(show, notify->code)) return 0;
  switch (notify->code) {
    case CBMP_LEFT_DOUBLE_CLICK:
    case CBMP_MIDDLE_UP:
    case CBMP_MIDDLE_DOUBLE_CLICK:
      PostMessageA(parent, WM_CLOSE, 0, 0);
      break;
    case CBMP_LEFT_UP:
      PostMessageA(parent, WM_SLIDE_GOTO, GOTO_PREVIOUS, 0);
      break;
    case CBMP_RIGHT_UP:
      PostMessageA(parent, WM_SLIDE_GOTO, GOTO_NEXT, 0);
      break;
    default:
      break;
  }
  return 0;
}
