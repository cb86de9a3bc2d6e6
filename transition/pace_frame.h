// Pacing of a transition's steps, and what the user can do meanwhile.
#pragma once

#include "windows.h"

// Results of RunTransition and PaceFrame.
constexpr int TRANSITION_DONE = 0;   // ran to the end
constexpr int TRANSITION_CLOSE = 1;  // Escape pressed or released, or a left double click
constexpr int TRANSITION_SKIP = 3;   // a left or right button pressed or released

// Pumps the thread's message queue until `interval` milliseconds have passed
// since `stepStart`. Escape, a left double click and left or right button
// messages end the wait (and are not dispatched); every other message is
// dispatched. Returns 0 when the time ran out, else the result above.
int PaceFrame(DWORD stepStart, DWORD interval);
