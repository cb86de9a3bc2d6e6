// The smoothing behind HALFTONE stretching: a separable filter that
// averages areas when it reduces and interpolates linearly when it
// enlarges, each axis on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/pixel_formats.h"
#include "internal/surface.h"

namespace vorlix {

// For each output index of one axis: the source indices it reads and their
// weights, which sum to 1 << kWeightBits.
constexpr int kWeightBits = 14;
struct FilterTaps {
  std::vector<int> first;     // first source index, per output
  std::vector<int> count;     // taps, per output
  std::vector<int> weights;   // `maxTaps` per output
  int maxTaps = 1;
};
// Outputs `from` .. `to` - 1 of `outputs` made from `inputs` source samples.
void MakeFilterTaps(int inputs, int outputs, int from, int to, FilterTaps* taps);

// Fastest: every vector path the processor runs; UpToSse41 leaves out AVX2;
// Portable uses none, so a test can hold each tier against plain code.
enum class ResampleKernels { Fastest, UpToSse41, Portable };

// The filter across one axis of a row, laid out for the kernels: per output
// the byte offset of its first tap and its weights, zero-padded to groups of
// four taps (each group stored twice over, as the vector kernels read it).
struct AcrossPlan {
  int step = 4;          // bytes per source pixel: 3 or 4 (B, G, R[, x])
  int taps = 1;          // taps every output may read (the longest)
  int groups = 1;        // groups of four taps
  int vectorOutputs = 0; // leading outputs whose 16-byte reads stay inside the input
  std::vector<int> offset;        // per output
  std::vector<int16_t> weights;   // [group][output][8]
};
// `taps` are read from a row of `available` bytes with index `from` at byte 0.
void MakeAcrossPlan(const FilterTaps& taps, int from, int step, size_t available, AcrossPlan* plan);

// The kernels. Across: `width` outputs of a row as B, G, R, 0 in 8.8 fixed
// point. Down: `count` such rows weighed and rounded into 0x00RRGGBB colours,
// `acc` carrying partial sums of `n` = 4 x width words between calls (first:
// start from zero; last: round into `out`).
struct ResampleOps {
  void (*across)(const uint8_t* in, const AcrossPlan& plan, int width, uint16_t* out);
  void (*down)(const uint16_t* const* rows, const int* weights, int count, int width, bool first, bool last,
               uint32_t* acc, uint32_t* out);
  const char* name;
};
const ResampleOps& ResampleOpsFor(ResampleKernels kernels);

// Resamples `sourceRect` of `source` to an outputWidth x outputHeight
// picture, of which the rows and columns of `part` are wanted.
struct ResampleRequest {
  const Surface* source;
  PixelLayout layout;
  RECT sourceRect;
  int outputWidth, outputHeight;
  RECT part;
  bool general = false;  // fetch every row as colours, even where rows can be read in place
  ResampleKernels kernels = ResampleKernels::Fastest;
};

// Hands out the part's rows one at a time (y in output coordinates, in
// rising order), as 0x00RRGGBB colours for the part's columns.
class Resampler {
 public:
  explicit Resampler(const ResampleRequest& request);
  const uint32_t* row(int y);

 private:
  const uint16_t* filteredSourceRow(int sourceRow);
  ResampleRequest request_;
  const ResampleOps* ops_;
  FilterTaps across_, down_;
  AcrossPlan plan_;
  bool direct_ = false;
  int fetchFrom_ = 0, fetchCount_ = 0;
  std::vector<uint32_t> fetched_;
  std::vector<uint16_t> ring_;   // horizontally filtered source rows, B, G, R, 0 in 8.8 fixed point
  std::vector<int> ringRow_;
  std::vector<const uint16_t*> rows_;
  std::vector<uint32_t> acc_;
  std::vector<uint32_t> out_;
};

}  // namespace vorlix
