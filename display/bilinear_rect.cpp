// Bilinear resampling; see the header for the mapping. The work is split by
// axis: each target row first blends its two source rows into a row of 16-bit
// sums (a straight loop the compiler vectorises), then each target pixel
// blends two neighbours of that row. Weights count 256ths (0..256),
// so a blended row holds a x (256 - wy) + b x wy <= 65280 and the final sum
// stays below 2^24 before its rounding shift.
#include "display/bilinear_rect.h"

#include <cmath>
#include <vector>

namespace {

// One target column or row: its two source pixels and the weight of the second.
struct Tap {
  int32_t first;
  int32_t second;
  uint32_t weight;
};

void MakeTaps(double start, double length, int32_t count, int32_t size, std::vector<Tap>* taps) {
  taps->resize(size_t(count));
  const double step = length / count;
  for (int32_t i = 0; i < count; ++i) {
    double u = start + (i + 0.5) * step - 0.5;
    if (!(u > 0)) u = 0;  // also a position that is not a number
    if (u > size - 1) u = size - 1;
    int32_t first = int32_t(std::floor(u));
    if (first > size - 2) first = size > 1 ? size - 2 : 0;
    long weight = std::lround((u - first) * 256);
    if (weight < 0) weight = 0;
    if (weight > 256) weight = 256;
    const int32_t second = first + 1 < size ? first + 1 : first;
    (*taps)[size_t(i)] = Tap{first, second, uint32_t(weight)};
  }
}

void BlendRows(const uint8_t* a, const uint8_t* b, uint32_t weight, size_t bytes, uint16_t* out) {
  const uint32_t keep = 256 - weight;
  for (size_t k = 0; k < bytes; ++k) out[k] = uint16_t(a[k] * keep + b[k] * weight);
}

void BlendColumns(const uint16_t* row, const std::vector<Tap>& columns, int32_t first, uint8_t* out) {
  for (const Tap& c : columns) {
    const uint16_t* p = row + 3 * size_t(c.first - first);
    const uint16_t* q = row + 3 * size_t(c.second - first);
    const uint32_t keep = 256 - c.weight;
    out[0] = uint8_t((p[0] * keep + q[0] * c.weight + 32768) >> 16);
    out[1] = uint8_t((p[1] * keep + q[1] * c.weight + 32768) >> 16);
    out[2] = uint8_t((p[2] * keep + q[2] * c.weight + 32768) >> 16);
    out += 3;
  }
}

}  // namespace

PixelRows PixelRowsOf(const DisplayBitmap* bitmap) {
  if (!bitmap || !bitmap->bits || bitmap->bitsPerPixel != 24 || bitmap->width < 1 || bitmap->height < 1)
    return PixelRows{nullptr, 0, 0, 0};
  const ptrdiff_t stride = bitmap->bytesPerLine;
  return PixelRows{bitmap->bits + stride * (bitmap->height - 1), -stride, bitmap->width, bitmap->height};
}

void BilinearStretch(const PixelRows& source, double x, double y, double w, double h, const PixelRows& target) {
  if (!source.top || !target.top || source.width < 1 || source.height < 1 || target.width < 1 ||
      target.height < 1 || !(w > 0) || !(h > 0))
    return;
  std::vector<Tap> columns, rows;
  MakeTaps(x, w, target.width, source.width, &columns);
  MakeTaps(y, h, target.height, source.height, &rows);
  // The taps rise with the column, so the span of source columns read is
  // that of the first and the last.
  const int32_t first = columns.front().first, last = columns.back().second;
  const size_t spanBytes = 3 * size_t(last - first + 1);
  std::vector<uint16_t> blended(spanBytes);
  for (int32_t j = 0; j < target.height; ++j) {
    const Tap& r = rows[size_t(j)];
    const uint8_t* a = source.top + source.stride * r.first + 3 * ptrdiff_t(first);
    const uint8_t* b = source.top + source.stride * r.second + 3 * ptrdiff_t(first);
    BlendRows(a, b, r.weight, spanBytes, blended.data());
    BlendColumns(blended.data(), columns, first, target.top + target.stride * j);
  }
}
