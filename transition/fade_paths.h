// The cross-fade's two speed-ups, each beside the plain way it must match
// pixel for pixel, so that a test can hold one against the other: the
// mixing of a run of bytes (vector instructions where the processor has
// them) and a step whose mixing is shared among threads.
#pragma once

#include <cstdint>

#include "transition/transition_frame.h"

// Fastest: every instruction set the processor runs. Plain: the portable
// loop, the one the ARM64 and WebAssembly players build.
enum class FadeMixChoice { Fastest, Plain };

// out[i] = (next[i] x weight + old[i] x (256 - weight)) >> 8 for i below
// count; weight is 0 to 256.
void FadeMixBytes(const uint8_t* next, const uint8_t* old, uint8_t* out, int count, int weight,
                  FadeMixChoice choice);

// One fade step with its mixing shared among `threads` threads, the calling
// one among them; only the calling thread draws. FadeStep is this with the
// threads the process may run on, and 1 where the step is small.
void FadeStepOnThreads(TransitionFrame* frame, int progress, unsigned threads);
