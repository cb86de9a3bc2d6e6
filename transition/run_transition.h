// The transition engine: one timed change from the view's frame on screen
// to a new frame, drawn by the next effect of the view's effect set.
#pragma once

#include "display/device_bitmap.h"
#include "transition/pace_frame.h"
#include "view/cbmp.h"

// Picks the view's `onceEffect` when it has one (and clears it); otherwise
// the next enabled effect in ascending bit order from the view's
// `nextEffect` on, cycling through the set, and advances `nextEffect`.
// Returns the effect's bit number (0 to 31), or -1 when the set is empty.
int TransitionChooseEffect(CBmp* view);

// Animates from the view's frame (at old x, old y, old width x old height in
// client coordinates) to `next` (at new x, new y) for about one second,
// pumping messages between steps, with the view's `inTransition` set
// throughout. Takes ownership of `next`: it becomes the view's frame and the
// old frame is deleted, whether the transition ran to its end or was cut
// short (by input, or by the view's `endTransition`, which
// CBmpEndTransition sets). Returns TRANSITION_DONE, TRANSITION_CLOSE or
// TRANSITION_SKIP. When the view's window is destroyed by a message handled
// meanwhile, the transition stops at once, deletes `next` and returns
// TRANSITION_CLOSE without touching the view again.
//
// One transition runs in a view at a time: called while one runs (from a
// handler its steps dispatched), it deletes `next`, leaves the view as it
// is and returns TRANSITION_REFUSED.
int RunTransition(CBmp* view, DisplayBitmap* next, int newX, int newY, int newWidth, int newHeight, int oldX,
                  int oldY, int oldWidth, int oldHeight);
