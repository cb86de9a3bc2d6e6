// The view's frame path: a picture becomes a window-ready frame, centred in
// the view, and replaces the frame on screen, animated by the next effect of
// the view's set when there is a frame to animate from.
#pragma once

#include "view/cbmp.h"

// Builds the frame of `picture` (releasing the picture when `owned`; taking
// `prepared`, the frame made ahead for it, when that fits, see FrameBuild), centres
// it and makes it the view's frame, through a transition when the view holds
// a frame and has effects; with no picture the view's frame is dropped.
// Returns the transition's result (TRANSITION_DONE, TRANSITION_CLOSE or
// TRANSITION_SKIP), 0 when none ran. When a message handled during the
// transition destroyed the view, the view is not touched again. While the
// view's transition runs, nothing changes: an owned picture is released and
// the result is TRANSITION_REFUSED.
int ShowFrame(CBmp* view, Bitmap* picture, int owned, FramePrepared* prepared = nullptr);
