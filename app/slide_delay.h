// How the show's delay in seconds becomes the auto-advance timer's
// milliseconds; the video tool places its pictures by the same rule.
#pragma once

#include "windows.h"

// The single-precision product with 1000, truncated toward zero. A delay
// that is negative, not a number or beyond what a timer holds is clamped
// rather than converted out of range.
UINT SlideDelayMilliseconds(float delay);
