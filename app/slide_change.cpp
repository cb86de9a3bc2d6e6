// The show's change record; see the header.
#include "slide_change.h"

#include "slide_window.h"
#include "view/cbmp.h"

void SlideEnd(HWND window) {
  // A window without a show record has no change to wait for and is destroyed at once.
  SlideShow* show = SlideFromWindow(window);
  if (show && show->change.running) {
    show->change.endPending = true;
    return;
  }
  DestroyWindow(window);
}

void SlideChangeEnter(SlideShow* show, bool byWheel) {
  show->change = SlideChange{};
  show->change.running = true;
  show->change.startedByWheel = byWheel;
}

bool SlideChangeLeave(HWND window, SlideShow* show) {
  // The pending end is read before the reset wipes it, and the record is not touched after
  // DestroyWindow.
  const bool end = show->change.endPending;
  show->change = SlideChange{};
  if (!end) return false;
  DestroyWindow(window);
  return true;
}

bool SlideChangeRunning(const SlideShow* show) { return show->change.running; }

bool SlideChangeDropsWheel(const SlideShow* show) { return show->change.running && show->change.startedByWheel; }

void SlideChangePutOff(SlideShow* show, int32_t kind, bool byWheel) {
  show->change.requestWaiting = true;
  show->change.requestKind = kind;
  show->change.requestByWheel = byWheel;
  CBmpEndTransition(show->view);
}

bool SlideChangeTakePutOff(SlideShow* show, int32_t* kind) {
  if (!show->change.requestWaiting) return false;
  show->change.requestWaiting = false;
  // The kept request passes on its origin, so SlideChangeDropsWheel answers for the change about
  // to run, not the one just ended.
  show->change.startedByWheel = show->change.requestByWheel;
  *kind = show->change.requestKind;
  return true;
}

void SlideChangeTimerAtStart(SlideShow* show, bool running) {
  show->change.timerAtEnd = running;
  show->change.resumed = false;
}

void SlideChangePauseOrResume(SlideShow* show) {
  // If the timer was running, the first press gives timerAtEnd false and resumed false, the second
  // makes both true. `resumed` thus tells a timer turned back on from one that was never paused.
  show->change.timerAtEnd = !show->change.timerAtEnd;
  show->change.resumed = show->change.timerAtEnd;
}
