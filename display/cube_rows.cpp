// The cube row kernels. Each step loads the bytes of sixteen pixels (two
// such groups side by side in the two halves of an AVX2 register), gathers
// the three channels into planes by byte shuffles, widens them to 16 bits,
// adds the position's offset 51 - t, divides by 51 with a high multiply and
// weighs the three levels into 36 r + 6 g + b. Sixteen pixels are two whole
// matrix rows, so one offset vector, rotated to the run's first column,
// serves the whole row.
#include "display/cube_rows.h"

#include "display/dither_tables.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)

// The offsets 51 - t of each matrix row, written twice over so that the
// eight from any column on are one load: [y][i] is for column i mod 8.
struct OffsetTable {
  int16_t offsets[8][16];
};

OffsetTable MakeOffsetTable() {
  OffsetTable table{};
  for (int y = 0; y < 8; ++y)
    for (int i = 0; i < 16; ++i) {
      const int m = CubeDitherMatrix[y][i & 7];
      table.offsets[y][i] = int16_t(51 - (51 * (m + 1) + 62) / 63);
    }
  return table;
}

// The offsets for the eight columns x .. x + 7 of display row y.
const int16_t* RowOffsets(int x, int y) {
  static const OffsetTable table = MakeOffsetTable();
  return &table.offsets[y & 7][x & 7];
}

// Shuffle masks that gather byte `channel` of sixteen `Step`-byte pixels
// from the Step 16-byte loads holding them: mask [load][channel][pixel].
template <int Step>
struct PlaneMasks {
  alignas(16) uint8_t mask[Step][3][16];
};

template <int Step>
constexpr PlaneMasks<Step> MakePlaneMasks() {
  PlaneMasks<Step> m{};
  for (int load = 0; load < Step; ++load)
    for (int channel = 0; channel < 3; ++channel)
      for (int p = 0; p < 16; ++p) {
        const int byte = Step * p + channel - 16 * load;
        m.mask[load][channel][p] = byte >= 0 && byte < 16 ? uint8_t(byte) : uint8_t(0x80);
      }
  return m;
}

template <int Step>
inline constexpr PlaneMasks<Step> kPlaneMasks = MakePlaneMasks<Step>();

// ---- SSSE3: sixteen pixels a step ----

__attribute__((target("ssse3"))) inline __m128i Plane128(const __m128i* in, int loads, const uint8_t (*mask)[3][16],
                                                         int channel) {
  __m128i plane = _mm_setzero_si128();
  for (int l = 0; l < loads; ++l)
    plane = _mm_or_si128(plane, _mm_shuffle_epi8(in[l], _mm_load_si128(reinterpret_cast<const __m128i*>(mask[l][channel]))));
  return plane;
}

// Levels of eight widened channel values.
__attribute__((target("ssse3"))) inline __m128i Level128(__m128i wide, __m128i offsets) {
  return _mm_mulhi_epu16(_mm_add_epi16(wide, offsets), _mm_set1_epi16(1286));
}

__attribute__((target("ssse3"))) inline __m128i Index128(__m128i r, __m128i g, __m128i b, __m128i offsets) {
  return _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(Level128(r, offsets), _mm_set1_epi16(36)),
                                     _mm_mullo_epi16(Level128(g, offsets), _mm_set1_epi16(6))),
                       Level128(b, offsets));
}

template <int Step, int kRed>
__attribute__((target("ssse3"))) int RowSsse3(const uint8_t* s, int width, const int16_t offsetValues[8], uint8_t* out) {
  const __m128i offsets = _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsetValues));
  const __m128i zero = _mm_setzero_si128();
  int k = 0;
  for (; k + 16 <= width; k += 16, s += 16 * Step) {
    __m128i in[Step];
    for (int l = 0; l < Step; ++l) in[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * l));
    const __m128i r = Plane128(in, Step, kPlaneMasks<Step>.mask, kRed);
    const __m128i g = Plane128(in, Step, kPlaneMasks<Step>.mask, 1);
    const __m128i b = Plane128(in, Step, kPlaneMasks<Step>.mask, 2 - kRed);
    const __m128i low = Index128(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(b, zero),
                                 offsets);
    const __m128i high = Index128(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(b, zero),
                                  offsets);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(low, high));
  }
  return k;
}

// ---- AVX2: thirty-two pixels a step, sixteen in each half ----

__attribute__((target("avx2"))) inline __m256i Plane256(const __m256i* in, int loads, const uint8_t (*mask)[3][16],
                                                        int channel) {
  __m256i plane = _mm256_setzero_si256();
  for (int l = 0; l < loads; ++l) {
    const __m256i m = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(mask[l][channel])));
    plane = _mm256_or_si256(plane, _mm256_shuffle_epi8(in[l], m));
  }
  return plane;
}

__attribute__((target("avx2"))) inline __m256i Level256(__m256i wide, __m256i offsets) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(wide, offsets), _mm256_set1_epi16(1286));
}

__attribute__((target("avx2"))) inline __m256i Index256(__m256i r, __m256i g, __m256i b, __m256i offsets) {
  return _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(Level256(r, offsets), _mm256_set1_epi16(36)),
                                           _mm256_mullo_epi16(Level256(g, offsets), _mm256_set1_epi16(6))),
                          Level256(b, offsets));
}

template <int Step, int kRed>
__attribute__((target("avx2"))) int RowAvx2(const uint8_t* s, int width, const int16_t offsetValues[8], uint8_t* out) {
  const __m256i offsets =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(offsetValues)));
  const __m256i zero = _mm256_setzero_si256();
  int k = 0;
  for (; k + 32 <= width; k += 32, s += 32 * Step) {
    __m256i in[Step];
    for (int l = 0; l < Step; ++l) {
      const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * l));
      const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * Step + 16 * l));
      in[l] = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
    }
    const __m256i r = Plane256(in, Step, kPlaneMasks<Step>.mask, kRed);
    const __m256i g = Plane256(in, Step, kPlaneMasks<Step>.mask, 1);
    const __m256i b = Plane256(in, Step, kPlaneMasks<Step>.mask, 2 - kRed);
    const __m256i low = Index256(_mm256_unpacklo_epi8(r, zero), _mm256_unpacklo_epi8(g, zero),
                                 _mm256_unpacklo_epi8(b, zero), offsets);
    const __m256i high = Index256(_mm256_unpackhi_epi8(r, zero), _mm256_unpackhi_epi8(g, zero),
                                  _mm256_unpackhi_epi8(b, zero), offsets);
    // Each half packs its own sixteen pixels, so the halves land in order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_packus_epi16(low, high));
  }
  return k;
}

using RowKernel = int (*)(const uint8_t*, int, const int16_t*, uint8_t*);

// [kernel][step 4][red at byte 2]
const RowKernel kKernels[2][2][2] = {
    {{RowSsse3<3, 0>, RowSsse3<3, 2>}, {RowSsse3<4, 0>, RowSsse3<4, 2>}},
    {{RowAvx2<3, 0>, RowAvx2<3, 2>}, {RowAvx2<4, 0>, RowAvx2<4, 2>}},
};

#endif

}  // namespace

CubeRowKernel CubeRowKernelBest() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return CubeRowKernel::Avx2;
  if (__builtin_cpu_supports("ssse3")) return CubeRowKernel::Ssse3;
#endif
  return CubeRowKernel::None;
}

int CubeRowDither(CubeRowKernel kernel, const uint8_t* pixels, int step, int redByte, int x, int y, int width,
                  uint8_t* out) {
  if (kernel == CubeRowKernel::None || (step != 3 && step != 4) || (redByte != 0 && redByte != 2)) return 0;
#if defined(__x86_64__)
  const RowKernel run = kKernels[kernel == CubeRowKernel::Avx2][step == 4][redByte == 2];
  return run(pixels, width, RowOffsets(x, y), out);
#else
  (void)pixels, (void)x, (void)y, (void)width, (void)out;
  return 0;
#endif
}
