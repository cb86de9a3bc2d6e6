// The frame header of a JPEG stream, found by walking its markers without
// decoding: the picture's size for --info, and the memory a decode will take
// for the parallel check.
#pragma once

#include <cstdint>
#include <cstdio>

struct JpegFrame {
  int32_t width;
  int32_t height;
  int components;
  bool progressive;  // all coefficients are held in memory while decoding
};

// Reads from the SOI marker at the current position of `file`, at most up to
// the absolute offset `end`. Returns false when no frame header is found.
bool JpegReadFrame(FILE* file, int64_t end, JpegFrame* frame);
