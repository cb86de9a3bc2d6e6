// HALFTONE resampling. Each axis gets a table of taps:
//  - reducing (more inputs than outputs), output i covers the input span
//    [i * in / out, (i + 1) * in / out); every input sample weighs as much
//    as it overlaps that span (area averaging, exact for fractional edges);
//  - enlarging, output i samples the input at (i + 1/2) * in / out - 1/2 and
//    interpolates linearly between the two neighbours, clamped at the edges;
//  - equal sizes give the identity.
// The picture is filtered across each needed source row once (kept in a
// ring of rows, since neighbouring outputs share inputs), then down.
// Intermediate values are 8.8 fixed point so rounding happens once at the
// end; the kernels (resample_kernels.cpp) do the arithmetic.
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

void MakeAcrossPlan(const FilterTaps& taps, int from, int step, size_t available, AcrossPlan* plan) {
  const size_t width = taps.first.size();
  plan->step = step;
  plan->taps = taps.maxTaps;
  plan->groups = (taps.maxTaps + 3) / 4;
  plan->offset.assign(width, 0);
  plan->weights.assign(size_t(plan->groups) * width * 8, 0);
  plan->vectorOutputs = 0;
  const size_t lastRead = size_t(plan->groups - 1) * 4 * size_t(step) + 16;
  bool inside = true;
  for (size_t k = 0; k < width; ++k) {
    plan->offset[k] = (taps.first[k] - from) * step;
    // Offsets rise with k, so the outputs that may read 16 bytes a group come first.
    inside = inside && size_t(plan->offset[k]) + lastRead <= available;
    if (inside) plan->vectorOutputs = int(k + 1);
    for (int t = 0; t < taps.maxTaps; ++t) {
      int16_t* w = &plan->weights[(size_t(t / 4) * width + k) * 8];
      w[t % 4] = w[t % 4 + 4] = int16_t(taps.weights[k * size_t(taps.maxTaps) + size_t(t)]);
    }
  }
}

Resampler::Resampler(const ResampleRequest& request)
    : request_(request), ops_(&ResampleOpsFor(request.kernels)) {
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
  FilterTaps inside;
  direct_ = !request.general && (f == PixelFormat::Bgr24 || f == PixelFormat::Bgrx32) &&
            InsideTaps(across_, s.right - s.left, &inside);
  if (direct_) {
    int step = f == PixelFormat::Bgr24 ? 3 : 4;
    MakeAcrossPlan(inside, 0, step, size_t(s.right - s.left) * size_t(step), &plan_);
  } else {
    MakeAcrossPlan(across_, fetchFrom_, 4, fetched_.size() * 4, &plan_);
  }
  // Each output's rows are weighed together from the ring, so the ring holds
  // them all; a very strong reduction is summed a ring's worth at a time.
  // Neighbouring outputs share at most two rows, which the ring keeps.
  int ringSize = std::clamp(down_.maxTaps, 3, 16);
  acc_.assign(size_t(width) * 4, 0);
  ring_.assign(size_t(ringSize) * size_t(width) * 4, 0);
  ringRow_.assign(size_t(ringSize), -1);
  rows_.assign(size_t(ringSize), nullptr);
  out_.assign(size_t(width), 0);
}

const uint16_t* Resampler::filteredSourceRow(int sourceRow) {
  int width = int(out_.size());
  size_t slot = size_t(sourceRow) % ringRow_.size();
  uint16_t* filtered = &ring_[slot * size_t(width) * 4];
  if (ringRow_[slot] == sourceRow) return filtered;
  ringRow_[slot] = sourceRow;
  const Surface& src = *request_.source;
  const uint8_t* row = src.row(request_.sourceRect.top + sourceRow);
  if (direct_) {
    ops_->across(row + size_t(plan_.step) * size_t(request_.sourceRect.left), plan_, width, filtered);
    return filtered;
  }
  OpsOf(request_.layout.format)
      .fetch(row, request_.sourceRect.left + fetchFrom_, fetchCount_, fetched_.data(), request_.layout.table);
  ops_->across(reinterpret_cast<const uint8_t*>(fetched_.data()), plan_, width, filtered);
  return filtered;
}

const uint32_t* Resampler::row(int y) {
  size_t k = size_t(y - request_.part.top);
  int count = down_.count[k], first = down_.first[k];
  const int* w = &down_.weights[k * size_t(down_.maxTaps)];
  int group = int(ringRow_.size());
  for (int t0 = 0; t0 < count; t0 += group) {
    int n = std::min(group, count - t0);
    for (int t = 0; t < n; ++t) rows_[size_t(t)] = filteredSourceRow(first + t0 + t);
    ops_->down(rows_.data(), w + t0, n, int(out_.size()), t0 == 0, t0 + n == count, acc_.data(), out_.data());
  }
  return out_.data();
}

}  // namespace vorlix
