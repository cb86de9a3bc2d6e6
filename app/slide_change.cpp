// The requests put off while a change runs; see the header. One show runs
// per process and its changes run on the one user-interface thread, so the
// state is process-wide.
#include "slide_change.h"

#include "view/cbmp.h"

namespace {

struct ChangeState {
  bool putOff = false;
  int32_t putOffKind = 0;
  bool timerAtEnd = false;
  bool resumed = false;
};

ChangeState g_change;

}  // namespace

void SlideChangeBegin() { g_change = ChangeState{}; }

void SlideChangePutOff(SlideShow* show, int32_t kind) {
  g_change.putOff = true;
  g_change.putOffKind = kind;
  CBmpEndTransition(show->view);
}

bool SlideChangeTakePutOff(int32_t* kind) {
  if (!g_change.putOff) return false;
  g_change.putOff = false;
  *kind = g_change.putOffKind;
  return true;
}

void SlideChangeTimerAtStart(bool running) {
  g_change.timerAtEnd = running;
  g_change.resumed = false;
}

void SlideChangePauseOrResume() {
  g_change.timerAtEnd = !g_change.timerAtEnd;
  g_change.resumed = g_change.timerAtEnd;
}

bool SlideChangeTimerAtEnd() { return g_change.timerAtEnd; }

bool SlideChangeResumed() { return g_change.resumed; }
