// Nearest colour by candidate lists per block of colour space (the
// locally-nearest method of colour quantisers): split RGB into 32 x 32 x 32
// blocks; for a block, the entry whose farthest distance to the block is
// smallest bounds the answer for every colour inside, so only entries whose
// nearest distance to the block is within that bound can win. A search then
// looks at a handful of entries instead of all of them, and stays exact.
#include "gdi/nearest_colour.h"

#include <algorithm>
#include <cstdlib>

namespace vorlix {
namespace {

constexpr int kBlocks = 32;  // per channel; each block spans 8 levels

int Channel(uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); }

int Distance(uint32_t a, uint32_t b) {
  int dr = Channel(a, 16) - Channel(b, 16), dg = Channel(a, 8) - Channel(b, 8), db = Channel(a, 0) - Channel(b, 0);
  return dr * dr + dg * dg + db * db;
}

// Nearest and farthest distance along one channel from value v to [lo, hi].
void Span(int v, int lo, int hi, int* nearest, int* farthest) {
  int n = v < lo ? lo - v : (v > hi ? v - hi : 0);
  int f = std::max(std::abs(v - lo), std::abs(v - hi));
  *nearest = n * n;
  *farthest = f * f;
}

}  // namespace

void NearestColour::reset(const uint32_t* colours, int count) {
  count = std::clamp(count, 1, 256);
  colours_.assign(colours, colours + count);
  for (uint32_t& c : colours_) c &= 0xFFFFFF;
  cells_.clear();  // made on the first search: most tables are only read
  built_.clear();
  lastColour_ = 0xFFFFFFFF;
}

const std::vector<uint8_t>& NearestColour::cell(int index) const {
  if (cells_.empty()) {
    cells_.assign(size_t(kBlocks) * kBlocks * kBlocks, {});
    built_.assign(cells_.size(), false);
  }
  std::vector<uint8_t>& list = cells_[size_t(index)];
  if (built_[size_t(index)]) return list;
  int lo[3] = {(index / (kBlocks * kBlocks)) * 8, ((index / kBlocks) % kBlocks) * 8, (index % kBlocks) * 8};
  std::vector<int> nearest(colours_.size());
  int bound = 1 << 30;
  for (size_t i = 0; i < colours_.size(); ++i) {
    int n = 0, f = 0;
    const int shifts[3] = {16, 8, 0};
    for (int k = 0; k < 3; ++k) {
      int cn, cf;
      Span(Channel(colours_[i], shifts[k]), lo[k], lo[k] + 7, &cn, &cf);
      n += cn, f += cf;
    }
    nearest[i] = n;
    bound = std::min(bound, f);
  }
  for (size_t i = 0; i < colours_.size(); ++i)
    if (nearest[i] <= bound) list.push_back(uint8_t(i));
  built_[size_t(index)] = true;
  return list;
}

uint8_t NearestColour::find(uint32_t colour) const {
  colour &= 0xFFFFFF;
  if (colour == lastColour_) return lastIndex_;
  if (colours_.empty()) return 0;
  int index = ((Channel(colour, 16) >> 3) * kBlocks + (Channel(colour, 8) >> 3)) * kBlocks + (Channel(colour, 0) >> 3);
  int best = 1 << 30;
  uint8_t bestIndex = 0;
  for (uint8_t i : cell(index)) {
    int d = Distance(colour, colours_[i]);
    if (d < best) best = d, bestIndex = i;
  }
  lastColour_ = colour;
  lastIndex_ = bestIndex;
  return bestIndex;
}

uint8_t NearestColour::findByScan(uint32_t colour) const {
  int best = 1 << 30;
  uint8_t bestIndex = 0;
  for (size_t i = 0; i < colours_.size(); ++i) {
    int d = Distance(colour & 0xFFFFFF, colours_[i]);
    if (d < best) best = d, bestIndex = uint8_t(i);
  }
  return bestIndex;
}

}  // namespace vorlix
