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

// Resamples `sourceRect` of `source` to an outputWidth x outputHeight
// picture, of which the rows and columns of `part` are wanted.
struct ResampleRequest {
  const Surface* source;
  PixelLayout layout;
  RECT sourceRect;
  int outputWidth, outputHeight;
  RECT part;
  bool general = false;  // fetch every row as colours, even where rows can be read in place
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
  FilterTaps across_, down_;
  FilterTaps inside_;    // across_, kept inside the row, for reading rows in place
  bool direct_ = false;
  int fetchFrom_ = 0, fetchCount_ = 0;
  std::vector<uint32_t> fetched_;
  std::vector<uint16_t> ring_;   // horizontally filtered source rows, 3 channels, 8.8 fixed point
  std::vector<int> ringRow_;
  std::vector<uint32_t> acc_;
  std::vector<uint32_t> out_;
};

}  // namespace vorlix
