// The arithmetic of HALFTONE resampling, in plain code and in vector code
// chosen at run time. Every tier gives the same bytes: sums are exact
// integers (products of bytes or 8.8 values with 14-bit weights fit 32 bits),
// so only the order of additions differs.
#include <algorithm>
#include <string_view>

#include "gdi/resample.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Everything vector sits behind this macro, so on other processors the file still compiles and
// offers just the plain pair.
#define VORLIX_X86 1
#endif

namespace vorlix {
namespace {

// Across sums drop only 6 of the 14 weight bits and so keep 8 fraction bits. With weights adding
// up to 16384, a full byte gives 255 * 16384 >> 6 = 65280 (0xFF00), which still fits a 16-bit
// word.
constexpr int kAcrossShift = kWeightBits - 8;

// ---- plain ---------------------------------------------------------------------

// Weight of tap t of output k.
inline int32_t TapWeight(const AcrossPlan& plan, int width, int k, int t) {
  // Weights lie in blocks of four taps, each block holding one 8-word record per output. For width
  // 100, output 3 and tap 5 the index is (1 * 100 + 3) * 8 + 1 = 825. The plain code reads words 0
  // to 3 of a record; the vector code multiplies green by words 4 to 7, so these must repeat the
  // first four.
  return plan.weights[(size_t(t / 4) * size_t(width) + size_t(k)) * 8 + size_t(t % 4)];
}

// Outputs `from` .. `to` - 1 across. Only the first `taps` taps are read:
// those stay inside the input whatever the output.
void AcrossPlain(const uint8_t* in, const AcrossPlan& plan, int width, int from, int to, uint16_t* out) {
  const int step = plan.step;
  for (int k = from; k < to; ++k) {
    const uint8_t* p = in + plan.offset[size_t(k)];
    uint32_t b = 0, g = 0, r = 0;
    for (int t = 0; t < plan.taps; ++t) {
      uint32_t w = uint32_t(TapWeight(plan, width, k, t));
      b += p[step * t] * w, g += p[step * t + 1] * w, r += p[step * t + 2] * w;
    }
    uint16_t* o = out + 4 * size_t(k);
    o[0] = uint16_t((b + (1 << (kAcrossShift - 1))) >> kAcrossShift);
    o[1] = uint16_t((g + (1 << (kAcrossShift - 1))) >> kAcrossShift);
    o[2] = uint16_t((r + (1 << (kAcrossShift - 1))) >> kAcrossShift);
    // The fourth word must be zero: the vector kernels for the down pass treat it like a colour,
    // and it ends up in the top byte of the finished pixel.
    o[3] = 0;
  }
}

void AcrossPortable(const uint8_t* in, const AcrossPlan& plan, int width, uint16_t* out) {
  AcrossPlain(in, plan, width, 0, width, out);
}

// Rounds twice, first to 8.8 and then to a byte, and the vector kernels repeat both steps because
// a single rounding could differ. An 8.8 value of 384 (1.5) at full weight comes back as 384, then
// (384 + 128) >> 8 = 2. Values that round up to 256 are held at 255.
inline uint32_t RoundDown(uint32_t sum) {
  uint32_t v = (((sum + (1u << (kWeightBits - 1))) >> kWeightBits) + 128) >> 8;
  return std::min(v, 255u);
}

// Words `from` .. 4 x width - 1 down (`from` a multiple of 4).
void DownPlain(const uint16_t* const* rows, const int* weights, int count, int width, bool first, bool last,
               uint32_t* acc, uint32_t* out, size_t from) {
  const size_t n = size_t(width) * 4;
  for (size_t i = from; i < n; i += 4) {
    uint32_t sum[4];
    for (size_t c = 0; c < 4; ++c) {
      // A row may be summed over several calls. The first ignores whatever `acc` holds, so it
      // needs no clearing; a call that is both first and last never touches `acc`.
      uint32_t a = first ? 0 : acc[i + c];
      for (int t = 0; t < count; ++t) a += uint32_t(rows[t][i + c]) * uint32_t(weights[t]);
      sum[c] = a;
    }
    if (last)
      out[i / 4] = RoundDown(sum[0]) | RoundDown(sum[1]) << 8 | RoundDown(sum[2]) << 16;
    else
      for (size_t c = 0; c < 4; ++c) acc[i + c] = sum[c];
  }
}

void DownPortable(const uint16_t* const* rows, const int* weights, int count, int width, bool first, bool last,
                  uint32_t* acc, uint32_t* out) {
  DownPlain(rows, weights, count, width, first, last, acc, out, 0);
}

#ifdef VORLIX_X86

// ---- SSE4.1 --------------------------------------------------------------------
// Across, one output a vector: sixteen bytes hold four taps; two shuffles
// spread them into words (B and G taps, R taps), multiply-add against the
// weights leaves pair sums, and one horizontal add gives B, G, R, 0.

struct Shuffles {
  __m128i low, high;
};

__attribute__((target("sse4.1"))) inline Shuffles ShufflesFor(int step) {
  // An index of -1 yields a zero byte, which widens each colour byte to an unsigned word. With
  // three-byte pixels, blue comes from bytes 0, 3, 6 and 9.
  if (step == 3)
    return {_mm_setr_epi8(0, -1, 3, -1, 6, -1, 9, -1, 1, -1, 4, -1, 7, -1, 10, -1),
            _mm_setr_epi8(2, -1, 5, -1, 8, -1, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1)};
  return {_mm_setr_epi8(0, -1, 4, -1, 8, -1, 12, -1, 1, -1, 5, -1, 9, -1, 13, -1),
          _mm_setr_epi8(2, -1, 6, -1, 10, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1)};
}

// Loads sixteen bytes for every group, though four taps of three-byte pixels use only twelve, and
// always takes whole groups. The input must reach that far, which is why callers stay below
// `vectorOutputs`. Weights that pad out the last group have to be zero for the result to match the
// plain loop.
__attribute__((target("sse4.1"))) inline __m128i AcrossOne(const uint8_t* in, const AcrossPlan& plan, int width,
                                                           int k, const Shuffles& s) {
  const uint8_t* p = in + plan.offset[size_t(k)];
  __m128i bg = _mm_setzero_si128(), r = _mm_setzero_si128();
  for (int g = 0; g < plan.groups; ++g) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * plan.step * g));
    __m128i w = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(&plan.weights[(size_t(g) * size_t(width) + size_t(k)) * 8]));
    bg = _mm_add_epi32(bg, _mm_madd_epi16(_mm_shuffle_epi8(v, s.low), w));
    r = _mm_add_epi32(r, _mm_madd_epi16(_mm_shuffle_epi8(v, s.high), w));
  }
  // `bg` holds two partial sums of blue, then two of green; `r` holds two of red, then zeros.
  // Adding neighbours gives B, G, R, 0 in the order the plain code writes.
  __m128i sum = _mm_hadd_epi32(bg, r);
  return _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (kAcrossShift - 1))), kAcrossShift);
}

// Outputs `from` .. vectorOutputs - 1; returns where it stopped.
__attribute__((target("sse4.1"))) int AcrossSse41Part(const uint8_t* in, const AcrossPlan& plan, int width, int from,
                                                      uint16_t* out) {
  const Shuffles s = ShufflesFor(plan.step);
  int k = from;
  for (; k + 2 <= plan.vectorOutputs; k += 2) {
    __m128i a = AcrossOne(in, plan, width, k, s), b = AcrossOne(in, plan, width, k + 1, s);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * size_t(k)), _mm_packus_epi32(a, b));
  }
  if (k < plan.vectorOutputs) {
    __m128i a = AcrossOne(in, plan, width, k, s);
    // Stores eight bytes only, so an odd last output does not overwrite the one after it.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * size_t(k)), _mm_packus_epi32(a, a));
    ++k;
  }
  return k;
}

void AcrossSse41(const uint8_t* in, const AcrossPlan& plan, int width, uint16_t* out) {
  int k = AcrossSse41Part(in, plan, width, 0, out);
  // The outputs left over are those for which a full vector load is not allowed, so they go
  // through the loop that reads single taps.
  AcrossPlain(in, plan, width, k, width, out);
}

// Down: 8.8 words times 14-bit weights as low and high product halves,
// interleaved into 32-bit sums; the sums' order inside `acc` is this
// kernel's own.
__attribute__((target("sse4.1"))) void DownSse41(const uint16_t* const* rows, const int* weights, int count,
                                                 int width, bool first, bool last, uint32_t* acc, uint32_t* out) {
  const size_t n = size_t(width) * 4;
  size_t i = 0;
  const __m128i half = _mm_set1_epi32(1 << (kWeightBits - 1)), bias = _mm_set1_epi32(128);
  for (; i + 8 <= n; i += 8) {
    __m128i lo = first ? _mm_setzero_si128() : _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i));
    __m128i hi = first ? _mm_setzero_si128() : _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i + 4));
    for (int t = 0; t < count; ++t) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + i));
      __m128i w = _mm_set1_epi16(int16_t(weights[t]));
      // Both halves are of the unsigned product, so weights must lie in 0 .. 65535 to agree with
      // the plain code. For 0xFF00 * 16384 = 0x3FC00000 the low half is 0 and the high half
      // 0x3FC0; interleaving joins them again.
      __m128i pl = _mm_mullo_epi16(v, w), ph = _mm_mulhi_epu16(v, w);
      lo = _mm_add_epi32(lo, _mm_unpacklo_epi16(pl, ph));
      hi = _mm_add_epi32(hi, _mm_unpackhi_epi16(pl, ph));
    }
    if (!last) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i + 4), hi);
      continue;
    }
    lo = _mm_srli_epi32(_mm_add_epi32(_mm_srli_epi32(_mm_add_epi32(lo, half), kWeightBits), bias), 8);
    hi = _mm_srli_epi32(_mm_add_epi32(_mm_srli_epi32(_mm_add_epi32(hi, half), kWeightBits), bias), 8);
    __m128i words = _mm_packus_epi32(lo, hi);
    // Saturation to a byte takes the place of the `min` in RoundDown. Eight words make two pixels,
    // so i = 8 writes pixels 2 and 3.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i / 4), _mm_packus_epi16(words, words));
  }
  // `i` depends on the width alone, so each call for a row leaves the same words to the plain code
  // and their sums in `acc` carry on correctly. At width 5 the vectors cover 16 words and the last
  // pixel is done here.
  DownPlain(rows, weights, count, width, first, last, acc, out, i);
}

// ---- AVX2 ----------------------------------------------------------------------
// The same arithmetic on two outputs (across) or four pixels (down) a vector.

// Outputs k and k + 1, one a lane.
__attribute__((target("avx2"))) inline __m256i AcrossPair(const uint8_t* in, const AcrossPlan& plan, int width, int k,
                                                          __m256i low, __m256i high) {
  const uint8_t* p0 = in + plan.offset[size_t(k)];
  const uint8_t* p1 = in + plan.offset[size_t(k) + 1];
  __m256i bg = _mm256_setzero_si256(), r = _mm256_setzero_si256();
  for (int g = 0; g < plan.groups; ++g) {
    const int skip = 4 * plan.step * g;
    __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + skip))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + skip)), 1);
    // Records of neighbouring outputs are adjacent within a block, so one load brings the weights
    // for k into the low lane and those for k + 1 into the high lane.
    __m256i w = _mm256_loadu_si256(
        reinterpret_cast<const __m256i*>(&plan.weights[(size_t(g) * size_t(width) + size_t(k)) * 8]));
    bg = _mm256_add_epi32(bg, _mm256_madd_epi16(_mm256_shuffle_epi8(v, low), w));
    r = _mm256_add_epi32(r, _mm256_madd_epi16(_mm256_shuffle_epi8(v, high), w));
  }
  const __m256i half = _mm256_set1_epi32(1 << (kAcrossShift - 1));
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_hadd_epi32(bg, r), half), kAcrossShift);
}

__attribute__((target("avx2"))) void AcrossAvx2(const uint8_t* in, const AcrossPlan& plan, int width,
                                                uint16_t* out) {
  const Shuffles s = ShufflesFor(plan.step);
  const __m256i low = _mm256_broadcastsi128_si256(s.low), high = _mm256_broadcastsi128_si256(s.high);
  int k = 0;
  for (; k + 4 <= plan.vectorOutputs; k += 4) {
    // Lanes hold outputs (k, k + 1) and (k + 2, k + 3); packing interleaves them.
    __m256i packed = _mm256_packus_epi32(AcrossPair(in, plan, width, k, low, high), AcrossPair(in, plan, width, k + 2, low, high));
    // Packing works lane by lane and leaves k, k + 2, k + 1, k + 3; swapping the middle quarters
    // restores the order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * size_t(k)),
                        _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
  }
  // Up to three vector outputs remain. With `vectorOutputs` at 11, the loop above stops at 8, and
  // this does 8 and 9 as a pair, then 10 alone.
  k = AcrossSse41Part(in, plan, width, k, out);
  AcrossPlain(in, plan, width, k, width, out);
}

__attribute__((target("avx2"))) void DownAvx2(const uint16_t* const* rows, const int* weights, int count, int width,
                                              bool first, bool last, uint32_t* acc, uint32_t* out) {
  const size_t n = size_t(width) * 4;
  size_t i = 0;
  const __m256i half = _mm256_set1_epi32(1 << (kWeightBits - 1)), bias = _mm256_set1_epi32(128);
  for (; i + 16 <= n; i += 16) {
    __m256i lo = first ? _mm256_setzero_si256() : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + i));
    __m256i hi = first ? _mm256_setzero_si256() : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + i + 8));
    for (int t = 0; t < count; ++t) {
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t] + i));
      __m256i w = _mm256_set1_epi16(int16_t(weights[t]));
      __m256i pl = _mm256_mullo_epi16(v, w), ph = _mm256_mulhi_epu16(v, w);
      lo = _mm256_add_epi32(lo, _mm256_unpacklo_epi16(pl, ph));
      hi = _mm256_add_epi32(hi, _mm256_unpackhi_epi16(pl, ph));
    }
    if (!last) {
      // Unpacking by lane puts words 0-3 and 8-11 in `lo`, 4-7 and 12-15 in `hi`, and they are
      // stored that way. All calls that add to one row must therefore use the same kernel.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + i), lo);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + i + 8), hi);
      continue;
    }
    lo = _mm256_srli_epi32(_mm256_add_epi32(_mm256_srli_epi32(_mm256_add_epi32(lo, half), kWeightBits), bias), 8);
    hi = _mm256_srli_epi32(_mm256_add_epi32(_mm256_srli_epi32(_mm256_add_epi32(hi, half), kWeightBits), bias), 8);
    __m256i words = _mm256_packus_epi32(lo, hi);  // back in order within each lane
    // Each lane now holds its two pixels twice. The permutation brings the first copy from each
    // lane together, so the low half is pixels 0 to 3 in order.
    __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i / 4), _mm256_castsi256_si128(bytes));
  }
  DownPlain(rows, weights, count, width, first, last, acc, out, i);
}

// Any name other than "avx2" gets the SSE4.1 answer. The builtin accepts only a string literal, so
// `feature` cannot be passed on to it. SSSE3 is checked too because the byte shuffle and the
// horizontal add belong to it.
bool Has(const char* feature) {
  if (std::string_view(feature) == "avx2") {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
  }
  static const bool has = __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3");
  return has;
}

#endif

}  // namespace

// Falls back one tier at a time: Fastest without AVX2 gets SSE4.1, and without that the portable
// pair. The tables are static, so the reference stays valid.
const ResampleOps& ResampleOpsFor(ResampleKernels kernels) {
  static const ResampleOps portable{AcrossPortable, DownPortable, "portable"};
#ifdef VORLIX_X86
  static const ResampleOps sse41{AcrossSse41, DownSse41, "sse4.1"};
  static const ResampleOps avx2{AcrossAvx2, DownAvx2, "avx2"};
  if (kernels == ResampleKernels::Fastest && Has("avx2")) return avx2;
  if (kernels != ResampleKernels::Portable && Has("sse4.1")) return sse41;
#else
  (void)kernels;
#endif
  return portable;
}

}  // namespace vorlix
