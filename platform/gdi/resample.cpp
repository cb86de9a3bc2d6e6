// HALFTONE resampling. Each axis gets a table of taps:
//  - reducing (more inputs than outputs), output i covers the input span
//    [i * in / out, (i + 1) * in / out); every input sample weighs as much
//    as it overlaps that span (area averaging, exact for fractional edges);
//  - enlarging, output i samples the input at (i + 1/2) * in / out - 1/2 and
//    interpolates linearly between the two neighbours, clamped at the edges;
//  - equal sizes give the identity.
// The picture is filtered across each needed source row once (kept in a
// ring of three rows, since neighbouring outputs share inputs), then down.
// Intermediate values are 8.8 fixed point so rounding happens once at the end.
#include "gdi/resample.h"

#include <algorithm>

namespace vorlix {
namespace {

constexpr int kOne = 1 << kWeightBits;

void AreaTaps(long long in, long long out, int i, int* first, int* count, int* weights) {
  long long lo = i * in, hi = (i + 1) * in;
  int f = int(lo / out), last = int((hi - 1) / out);
  int total = 0, biggest = 0;
  for (int j = f; j <= last; ++j) {
    long long overlap = std::min(hi, (j + 1) * out) - std::max(lo, j * out);
    int w = int((overlap * kOne + in / 2) / in);
    weights[j - f] = w;
    total += w;
    if (w > weights[biggest]) biggest = j - f;
  }
  weights[biggest] += kOne - total;
  *first = f;
  *count = last - f + 1;
}

void LinearTaps(long long in, long long out, int i, int* first, int* count, int* weights) {
  long long num = (2LL * i + 1) * in - out, den = 2 * out;
  if (num <= 0) {
    *first = 0, *count = 1, weights[0] = kOne;
    return;
  }
  long long j = num / den;
  if (j >= in - 1) {
    *first = int(in - 1), *count = 1, weights[0] = kOne;
    return;
  }
  int frac = int(((num % den) * kOne + den / 2) / den);
  *first = int(j), *count = 2;
  weights[0] = kOne - frac, weights[1] = frac;
}

// One source row across: `in` holds colours as B, G, R bytes, `Step` bytes
// apart, and `from` is the source index of its first pixel. With a fixed
// tap count the loop unrolls; unused taps weigh 0 and read pixels that
// exist (padding, or taps moved to end inside the row).
template <int Taps, int Step>
void FilterAcross(const uint8_t* in, const FilterTaps& taps, int from, int width, uint16_t* out) {
  constexpr int kShift = kWeightBits - 8;
  for (int k = 0; k < width; ++k) {
    const int* w = &taps.weights[size_t(k) * size_t(taps.maxTaps)];
    const uint8_t* p = in + Step * size_t(taps.first[size_t(k)] - from);
    int n = Taps ? Taps : taps.count[size_t(k)];
    uint32_t r = 0, g = 0, b = 0;
    for (int t = 0; t < n; ++t) {
      uint32_t weight = uint32_t(w[t]);
      b += p[Step * t] * weight, g += p[Step * t + 1] * weight, r += p[Step * t + 2] * weight;
    }
    out[3 * k] = uint16_t((r + (1 << (kShift - 1))) >> kShift);
    out[3 * k + 1] = uint16_t((g + (1 << (kShift - 1))) >> kShift);
    out[3 * k + 2] = uint16_t((b + (1 << (kShift - 1))) >> kShift);
  }
}

template <int Step>
void FilterAcrossAnyTaps(const uint8_t* in, const FilterTaps& taps, int from, int width, uint16_t* out) {
  switch (taps.maxTaps) {
    case 2: FilterAcross<2, Step>(in, taps, from, width, out); break;
    case 3: FilterAcross<3, Step>(in, taps, from, width, out); break;
    case 4: FilterAcross<4, Step>(in, taps, from, width, out); break;
    case 5: FilterAcross<5, Step>(in, taps, from, width, out); break;
    default: FilterAcross<0, Step>(in, taps, from, width, out); break;
  }
}

// The same taps, each made `maxTaps` long and kept inside the row by moving
// its start back (the added taps weigh 0). False when the row is too short.
bool InsideTaps(const FilterTaps& taps, int inputs, FilterTaps* out) {
  *out = taps;
  int m = taps.maxTaps;
  if (m > inputs) return false;
  for (size_t k = 0; k < taps.first.size(); ++k) {
    int shift = std::max(0, taps.first[k] + m - inputs);
    int* w = &out->weights[k * size_t(m)];
    for (int t = m - 1; t >= 0; --t) w[t] = t >= shift ? w[t - shift] : 0;
    out->first[k] -= shift;
    out->count[k] = m;
  }
  return true;
}

}  // namespace

void MakeFilterTaps(int inputs, int outputs, int from, int to, FilterTaps* taps) {
  int n = std::max(0, to - from);
  taps->maxTaps = inputs > outputs ? int((inputs + outputs - 1) / outputs) + 1 : 2;
  taps->first.assign(size_t(n), 0);
  taps->count.assign(size_t(n), 0);
  taps->weights.assign(size_t(n) * size_t(taps->maxTaps), 0);
  for (int k = 0; k < n; ++k) {
    int* w = &taps->weights[size_t(k) * size_t(taps->maxTaps)];
    if (inputs > outputs)
      AreaTaps(inputs, outputs, from + k, &taps->first[size_t(k)], &taps->count[size_t(k)], w);
    else
      LinearTaps(inputs, outputs, from + k, &taps->first[size_t(k)], &taps->count[size_t(k)], w);
  }
}

Resampler::Resampler(const ResampleRequest& request) : request_(request) {
  const RECT& s = request.sourceRect;
  const RECT& p = request.part;
  MakeFilterTaps(s.right - s.left, request.outputWidth, p.left, p.right, &across_);
  MakeFilterTaps(s.bottom - s.top, request.outputHeight, p.top, p.bottom, &down_);
  int width = p.right - p.left;
  if (width > 0) {
    fetchFrom_ = across_.first[0];
    int end = 0;
    for (int k = 0; k < width; ++k) end = std::max(end, across_.first[size_t(k)] + across_.count[size_t(k)]);
    fetchCount_ = end - fetchFrom_;
  }
  fetched_.assign(size_t(fetchCount_ + across_.maxTaps), 0);  // padding for unused taps
  // 24- and 32-bit rows are read in place, without fetching.
  PixelFormat f = request.layout.format;
  direct_ = !request.general && (f == PixelFormat::Bgr24 || f == PixelFormat::Bgrx32) &&
            InsideTaps(across_, s.right - s.left, &inside_);
  int ringSize = 3;  // outputs read their rows in order; neighbours share at most two
  acc_.assign(size_t(width) * 3, 0);
  ring_.assign(size_t(ringSize) * size_t(width) * 3, 0);
  ringRow_.assign(size_t(ringSize), -1);
  out_.assign(size_t(width), 0);
}

const uint16_t* Resampler::filteredSourceRow(int sourceRow) {
  int width = int(out_.size());
  size_t slot = size_t(sourceRow) % ringRow_.size();
  uint16_t* filtered = &ring_[slot * size_t(width) * 3];
  if (ringRow_[slot] == sourceRow) return filtered;
  ringRow_[slot] = sourceRow;
  const Surface& src = *request_.source;
  const uint8_t* row = src.row(request_.sourceRect.top + sourceRow);
  if (direct_) {
    if (request_.layout.format == PixelFormat::Bgr24)
      FilterAcrossAnyTaps<3>(row + 3 * size_t(request_.sourceRect.left), inside_, 0, width, filtered);
    else
      FilterAcrossAnyTaps<4>(row + 4 * size_t(request_.sourceRect.left), inside_, 0, width, filtered);
    return filtered;
  }
  OpsOf(request_.layout.format)
      .fetch(row, request_.sourceRect.left + fetchFrom_, fetchCount_, fetched_.data(), request_.layout.table);
  FilterAcrossAnyTaps<4>(reinterpret_cast<const uint8_t*>(fetched_.data()), across_, fetchFrom_, width, filtered);
  return filtered;
}

// Sums the weighted source rows of output row y one at a time, so memory
// stays a few rows however strong the reduction.
const uint32_t* Resampler::row(int y) {
  size_t k = size_t(y - request_.part.top);
  int count = down_.count[k], first = down_.first[k];
  const int* w = &down_.weights[k * size_t(down_.maxTaps)];
  size_t n = out_.size() * 3;
  std::fill(acc_.begin(), acc_.end(), 0u);
  for (int t = 0; t < count; ++t) {
    const uint16_t* in = filteredSourceRow(first + t);
    uint32_t weight = uint32_t(w[t]);
    for (size_t i = 0; i < n; ++i) acc_[i] += uint32_t(in[i]) * weight;
  }
  for (size_t x = 0; x < out_.size(); ++x) {
    uint32_t px = 0;
    for (int c = 0; c < 3; ++c) {
      uint32_t v = (((acc_[3 * x + size_t(c)] + (1u << (kWeightBits - 1))) >> kWeightBits) + 128) >> 8;
      px = px << 8 | std::min(v, 255u);
    }
    out_[x] = px;
  }
  return out_.data();
}

}  // namespace vorlix
