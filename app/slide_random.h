// The random generator behind the shuffled order. It is the C library's
// linear congruential generator of the Windows runtime, written out here
// because the shuffled order of a show must be the same on every system:
// state' = state x 214013 + 2531011 (mod 2^32), value = (state' >> 16) & 0x7FFF.
// The state is 1 when the process starts and is never reseeded, so every run
// of a show produces the same sequence of orders.
#pragma once

#include <cstdint>

constexpr int32_t SLIDE_RAND_MAX = 0x7FFF;

// The next value, 0..SLIDE_RAND_MAX.
int32_t SlideRand();
// Puts the state back to `seed` (tests; the player never reseeds).
void SlideSeedRand(uint32_t seed);
