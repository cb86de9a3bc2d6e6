// The pause mark; see the header.
#include "slide_pause_mark.h"

#include "slide_change.h"
#include "view/cbmp.h"

void SlideShowPauseMark(SlideShow* show) {
  bool paused = false;
  if (show->flags & SHOW_AUTO_ADVANCE) paused = SlideChangeRunning(show) ? !show->change.timerAtEnd : show->timerId == 0;
  CBmpSetPauseMark(show->view, paused ? 1 : 0);
  // A paused show holds its picture's pan or zoom where it stands.
  CBmpHoldMotion(show->view, paused ? 1 : 0);
}
