// Pacing of a transition's steps, and what the user can do meanwhile.
#pragma once

#include <cstdint>

#include "windows.h"

// Results of RunTransition and PaceFrame.
constexpr int TRANSITION_DONE = 0;   // ran to the end
constexpr int TRANSITION_CLOSE = 1;  // Escape pressed or released, or a left double click
constexpr int TRANSITION_SKIP = 3;   // a left or right button pressed or released, or cut short on request
// RunTransition and ShowFrame only: a transition already runs in the view,
// so this one is not started (see run_transition.h).
constexpr int TRANSITION_REFUSED = 4;

// Pumps the thread's message queue until `interval` milliseconds have passed
// since `stepStart`. Escape, a left double click and left or right button
// messages end the wait (and are not dispatched); every other message is
// dispatched. The queue is looked at even when the step itself took longer
// than the interval, and the input already waiting then is handled before
// the wait ends, so a slow step still notices Escape or a click at once.
// Returns 0 when the time ran out, else the result above.
int PaceFrame(DWORD stepStart, DWORD interval);

// PaceFrame for a running transition. It also ends, with TRANSITION_SKIP,
// right after a dispatched message has set `*cutShort` (when given), and it
// stores in `*ending` (when given) the message that ended the wait, so the
// engine can tell which button it was. Without `inputEnds`, Escape and the
// buttons are dispatched as any other message and end nothing by themselves.
int PaceTransitionStep(DWORD stepStart, DWORD interval, const int32_t* cutShort, MSG* ending, bool inputEnds = true);
