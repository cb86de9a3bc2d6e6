// Vector kernels that dither whole runs of contiguous direct-colour pixels
// into the 6 x 6 x 6 cube, sixteen or thirty-two pixels a step. They give
// byte for byte what the share tables give, computed instead of looked up:
// a channel value v at a position whose matrix value is m takes level
// floor((v + 51 - t) / 51), where t = ceil(51 (m + 1) / 63) is the smallest
// distance above a lower level whose fraction floor(63 d / 51) exceeds m.
// The division by 51 is a multiply by 1286 and a 16-bit shift, exact for
// every sum up to 305. Only for six levels a channel; other level counts and
// scaled rows keep the tables. Internal to the conversion routines.
#pragma once

#include <cstdint>

enum class CubeRowKernel { None, Ssse3, Avx2 };

// The fastest kernel the processor runs; None off x86-64 or without SSSE3.
CubeRowKernel CubeRowKernelBest();

// One run of a contiguous row: pixels of `step` (3 or 4) bytes with red at
// byte `redByte` (0 or 2), green at 1 and blue at the other end; pixel k is
// shown at display column x + k of display row y. Writes the cube indices
// of the first `done` pixels and returns done, a whole number of the
// kernel's steps; the caller dithers the rest. None does no pixel.
int CubeRowDither(CubeRowKernel kernel, const uint8_t* pixels, int step, int redByte, int x, int y, int width,
                  uint8_t* out);
