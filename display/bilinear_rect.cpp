// Bilinear resampling; see the header for the mapping. The work is split by
// axis: each target row first blends its two source rows into a row of 16-bit
// sums, four lanes a pixel (a straight loop the compiler vectorises when the
// source has 4 bytes a pixel), then each target pixel blends two neighbours
// of that row. Weights count 128ths (0..128), so a blended row holds
// a x (128 - wy) + b x wy <= 32640, which fits a signed 16-bit lane, and the
// column blend t0 x (128 - wx) + t1 x wx stays below 2^23 before the
// rounding shift by 14. Every path does exactly this arithmetic, so they
// agree to the byte.
#include "display/bilinear_rect.h"

#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kOne = 128;

// One target column or row: its two source pixels and the weight of the second.
struct Tap {
  int32_t first;
  int32_t second;
  int32_t weight;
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
    long weight = std::lround((u - first) * kOne);
    if (weight < 0) weight = 0;
    if (weight > kOne) weight = kOne;
    const int32_t second = first + 1 < size ? first + 1 : first;
    (*taps)[size_t(i)] = Tap{first, second, int32_t(weight)};
  }
}

// Source pixels [0, count) of rows a and b blended into `out`, four lanes a
// pixel, and one more pixel repeating the last, so that every pixel has a
// right-hand neighbour to read.
void BlendRows(const uint8_t* a, const uint8_t* b, int bytesPerPixel, int32_t weight, int32_t count, int16_t* out) {
  const int32_t keep = kOne - weight;
  if (bytesPerPixel == 4) {
    const size_t n = 4 * size_t(count);
    for (size_t k = 0; k < n; ++k) out[k] = int16_t(a[k] * keep + b[k] * weight);
  } else {
    for (size_t p = 0; p < size_t(count); ++p) {
      for (size_t c = 0; c < 3; ++c) out[4 * p + c] = int16_t(a[3 * p + c] * keep + b[3 * p + c] * weight);
      out[4 * p + 3] = 0;
    }
  }
  int16_t* last = out + 4 * size_t(count);
  for (int c = 0; c < 4; ++c) last[c] = last[c - 4];
}

uint8_t Column(const int16_t* p, const int16_t* q, int32_t weight) {
  return uint8_t((p[0] * (kOne - weight) + q[0] * weight + 8192) >> 14);
}

// The plain column blend of target pixels [from, to).
void BlendColumns(const int16_t* row, const Tap* columns, int32_t from, int32_t to, int32_t first, uint8_t* out) {
  for (int32_t i = from; i < to; ++i) {
    const Tap& c = columns[i];
    const int16_t* p = row + 4 * size_t(c.first - first);
    const int16_t* q = row + 4 * size_t(c.second - first);
    uint8_t* o = out + 3 * size_t(i);
    o[0] = Column(p, q, c.weight);
    o[1] = Column(p + 1, q + 1, c.weight);
    o[2] = Column(p + 2, q + 2, c.weight);
  }
}

#if defined(__SSE2__)
// Fast path (SSE2): one multiply-add blends a pixel's two neighbours, four
// target pixels a round, with each column's weights made once for all rows.
// The four blue-green-red triples are packed into 12 bytes and stored as two
// 8-byte writes 6 bytes apart, the second reaching 2 bytes into the next
// pixel, which is written after it; the row's last pixel is left to the
// plain code, so nothing is written past the row. Returns how many target
// pixels it did.
struct alignas(16) Lanes {
  int32_t lane[4];
};

struct SseColumns {
  std::vector<int32_t> offsets;  // the first tap's lane in the blended row
  std::vector<Lanes> weights;    // keep and weight, 16 bits each, in every 32-bit lane
};

void MakeSseColumns(const std::vector<Tap>& columns, int32_t first, SseColumns* out) {
  out->offsets.resize(columns.size());
  out->weights.resize(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    out->offsets[i] = 4 * (columns[i].first - first);
    const int32_t pair = int32_t(uint32_t(kOne - columns[i].weight) | uint32_t(columns[i].weight) << 16);
    out->weights[i] = Lanes{{pair, pair, pair, pair}};
  }
}

inline __m128i BlendSse2(const int16_t* row, int32_t offset, const Lanes& pair, __m128i round) {
  const __m128i weights = _mm_load_si128(reinterpret_cast<const __m128i*>(pair.lane));
  // The pixel and the one after it: pB pG pR pX qB qG qR qX (the row ends
  // with a repeat, so there always is one after it), paired by channel.
  const __m128i pq = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + offset));
  const __m128i paired = _mm_unpacklo_epi16(pq, _mm_srli_si128(pq, 8));
  return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(paired, weights), round), 14);
}

int32_t BlendColumnsSse2(const int16_t* row, const SseColumns& columns, int32_t count, uint8_t* out) {
  const __m128i round = _mm_set1_epi32(8192);
  const __m128i lowPixel = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  const __m128i highPixel = _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0);
  const int32_t* offsets = columns.offsets.data();
  const Lanes* weights = columns.weights.data();
  int32_t i = 0;
  for (; i + 4 < count; i += 4) {
    const __m128i a = BlendSse2(row, offsets[i], weights[i], round);
    const __m128i b = BlendSse2(row, offsets[i + 1], weights[i + 1], round);
    const __m128i c = BlendSse2(row, offsets[i + 2], weights[i + 2], round);
    const __m128i d = BlendSse2(row, offsets[i + 3], weights[i + 3], round);
    const __m128i bgrx = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    // Each 64-bit half holds two pixels; close the gap of the first's spare byte.
    const __m128i packed = _mm_or_si128(_mm_and_si128(bgrx, lowPixel), _mm_srli_epi64(_mm_and_si128(bgrx, highPixel), 8));
    uint8_t* o = out + 3 * size_t(i);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 6), _mm_srli_si128(packed, 8));
  }
  return i;
}
#endif

void Stretch(const PixelRows& source, double x, double y, double w, double h, const PixelRows& target, bool fast) {
  if (!source.top || !target.top || source.width < 1 || source.height < 1 || target.width < 1 ||
      target.height < 1 || !(w > 0) || !(h > 0) || target.bytesPerPixel != 3 ||
      (source.bytesPerPixel != 3 && source.bytesPerPixel != 4))
    return;
  std::vector<Tap> columns, rows;
  MakeTaps(x, w, target.width, source.width, &columns);
  MakeTaps(y, h, target.height, source.height, &rows);
  // The taps rise with the column, so the span of source columns read is
  // that of the first and the last.
  const int32_t first = columns.front().first, count = columns.back().second - first + 1;
  std::vector<int16_t> blended(4 * (size_t(count) + 1) + 8);  // the repeat, and room for a 16-byte read
  const ptrdiff_t offset = ptrdiff_t(first) * source.bytesPerPixel;
#if defined(__SSE2__)
  SseColumns sse;
  if (fast) MakeSseColumns(columns, first, &sse);
#endif
  for (int32_t j = 0; j < target.height; ++j) {
    const Tap& r = rows[size_t(j)];
    BlendRows(source.top + source.stride * r.first + offset, source.top + source.stride * r.second + offset,
              source.bytesPerPixel, r.weight, count, blended.data());
    uint8_t* out = target.top + target.stride * j;
    int32_t done = 0;
#if defined(__SSE2__)
    if (fast) done = BlendColumnsSse2(blended.data(), sse, target.width, out);
#else
    (void)fast;
#endif
    BlendColumns(blended.data(), columns.data(), done, target.width, first, out);
  }
}

}  // namespace

PixelRows PixelRowsOf(const DisplayBitmap* bitmap) {
  if (!bitmap || !bitmap->bits || (bitmap->bitsPerPixel != 24 && bitmap->bitsPerPixel != 32) || bitmap->width < 1 ||
      bitmap->height < 1)
    return PixelRows{nullptr, 0, 0, 0, 0};
  const ptrdiff_t stride = bitmap->bytesPerLine;
  return PixelRows{bitmap->bits + stride * (bitmap->height - 1), -stride, bitmap->width, bitmap->height,
                   bitmap->bitsPerPixel / 8};
}

void BilinearStretch(const PixelRows& source, double x, double y, double w, double h, const PixelRows& target) {
  Stretch(source, x, y, w, h, target, true);
}

void BilinearStretchGeneral(const PixelRows& source, double x, double y, double w, double h,
                            const PixelRows& target) {
  Stretch(source, x, y, w, h, target, false);
}
