// The put-off end of a show; see the header. One show runs per process, so
// the depth of running go-tos and the pending end are process-wide.
#include "slide_end.h"

namespace {

int g_goToDepth = 0;
bool g_endPending = false;

}  // namespace

void SlideEnd(HWND window) {
  if (g_goToDepth > 0) {
    g_endPending = true;
    return;
  }
  DestroyWindow(window);
}

void SlideGoToEnter() { ++g_goToDepth; }

bool SlideGoToRunning() { return g_goToDepth > 0; }

bool SlideEndPending() { return g_endPending; }

bool SlideGoToLeave(HWND window) {
  if (--g_goToDepth > 0 || !g_endPending) return false;
  g_endPending = false;
  DestroyWindow(window);
  return true;
}
