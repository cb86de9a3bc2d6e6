// The shuffle's generator; see the header for the rule.
#include "slide_random.h"

namespace {

uint32_t g_state = 1;

}  // namespace

int32_t SlideRand() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int32_t>((g_state >> 16) & SLIDE_RAND_MAX);
}

void SlideSeedRand(uint32_t seed) { g_state = seed; }
