/*
 * Scales seconds to milliseconds, clamping before the cast.
 */
#include "slide_delay.h"

UINT SlideDelayMilliseconds(float delay) {
  const float ms = delay * 1000.0f;
  // Negated so NaN also gives 0.
  if (!(ms > 0.0f)) return 0;
  if (ms >= 2147483648.0f) return 2147483647u;
  return UINT(ms);
}
