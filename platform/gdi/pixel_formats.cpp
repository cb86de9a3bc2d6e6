// The per-format pixel routines and the row converters built from them.
// Colours travel as 0x00RRGGBB words, which is also the memory order of a
// 32-bit B, G, R, x pixel, so 32-bit rows need no shuffling at all.
#include "gdi/pixel_formats.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The vector routines, their processor checks and their rows in kFastPaths all sit behind this, so
// other processors build just the scalar loops.
#define VORLIX_X86 1
#endif

namespace vorlix {
namespace {

// ---- helpers ------------------------------------------------------------------

const ColourTable& Table(const ColourTable* table) {
  // Serves every null table. It is built once and not freed, so references to it hold until the
  // process ends. update() has to come after the colours and count are set, because the
  // nearest-colour search works on its own copy of them.
  static const ColourTable* blackWhite = [] {
    auto* t = new ColourTable;
    t->colours[1] = 0xFFFFFF;
    t->count = 2;
    t->update();
    return t;
  }();
  return table ? *table : *blackWhite;
}

// A pixel value at or past the table's count reads as black: value 5 in a 2-entry table gives 0.
uint32_t TableColour(const ColourTable& t, unsigned value) { return int(value) < t.count ? t.colours[value] : 0; }

// Bytes 10 20 30 (hex) in memory become 0x302010. Exactly three bytes are read, so the last pixel
// of a row can be loaded without touching what follows it.
uint32_t Load24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
void Put24(uint8_t* p, uint32_t c) {
  p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
}
// Goes through memcpy because callers pass addresses of any alignment, such as a word in the
// middle of 24-bit pixels.
uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
void Put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// The top bits of each channel are repeated in its low bits, so the range ends stay exact: red 31
// gives 248 | 7 = 255 and 0 stays 0. A plain shift would turn white into 0xF8FCF8.
uint32_t Expand565(uint16_t v) {
  uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}
// Low bits are cut off, not rounded: 0xFF8040 keeps red 31, green 32 and blue 8, giving 0xFC08.
// Packing an expanded 5-6-5 value returns the same value.
uint16_t Pack565(uint32_t c) { return uint16_t(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x1F)); }

// The leftmost pixel is the high bit of its byte: x = 10 reads row[1] shifted right by 5.
int Bit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
void SetBit(uint8_t* row, int x, int v) {
  uint8_t mask = uint8_t(0x80 >> (x & 7));
  row[x >> 3] = uint8_t(v ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask));
}

// ---- 1-bit ------------------------------------------------------------------------

void Fetch1(const uint8_t* row, int x, int n, uint32_t* out, const ColourTable* table) {
  const ColourTable& t = Table(table);
  for (int i = 0; i < n; ++i) out[i] = TableColour(t, unsigned(Bit(row, x + i)));
}
void Store1(uint8_t* row, int x, int n, const uint32_t* in, const ColourTable* table) {
  const ColourTable& t = Table(table);
  for (int i = 0; i < n; ++i) SetBit(row, x + i, t.nearest.find(in[i]) & 1);
}
// Like the other fills, takes a pixel already encoded for the format, not a colour. Single bits
// run up to a byte boundary, then whole bytes, then the rest: x = 5, n = 20 sets 3 bits, 2 bytes
// and 1 bit, leaving neighbouring pixels in the shared end bytes alone.
void Fill1(uint8_t* row, int x, int n, uint32_t pixel) {
  int v = int(pixel & 1);
  while (n > 0 && (x & 7)) SetBit(row, x++, v), --n;
  std::memset(row + (x >> 3), v ? 0xFF : 0, size_t(n >> 3));
  // x must advance before n is cut down to the remainder, since the step is taken from the full n.
  x += n & ~7, n &= 7;
  while (n-- > 0) SetBit(row, x++, v);
}
uint32_t EncodeIndexed(uint32_t colour, const ColourTable* table) { return Table(table).nearest.find(colour); }
uint32_t Encode1(uint32_t colour, const ColourTable* table) { return EncodeIndexed(colour, table) & 1; }

// ---- 8-bit ------------------------------------------------------------------------

void Fetch8(const uint8_t* row, int x, int n, uint32_t* out, const ColourTable* table) {
  const ColourTable& t = Table(table);
  for (int i = 0; i < n; ++i) out[i] = TableColour(t, row[x + i]);
}
void Store8(uint8_t* row, int x, int n, const uint32_t* in, const ColourTable* table) {
  const ColourTable& t = Table(table);
  // find() remembers its last colour, so a run of equal pixels costs one search. Ties go to the
  // lowest index.
  for (int i = 0; i < n; ++i) row[x + i] = t.nearest.find(in[i]);
}
void Fill8(uint8_t* row, int x, int n, uint32_t pixel) { std::memset(row + x, int(pixel & 0xFF), size_t(n)); }

// ---- 16-bit 5-6-5 -------------------------------------------------------------------

void Fetch16(const uint8_t* row, int x, int n, uint32_t* out, const ColourTable*) {
  for (int i = 0; i < n; ++i) out[i] = Expand565(Load16(row + 2 * (x + i)));
}
void Store16(uint8_t* row, int x, int n, const uint32_t* in, const ColourTable*) {
  for (int i = 0; i < n; ++i) Put16(row + 2 * (x + i), Pack565(in[i]));
}
void Fill16(uint8_t* row, int x, int n, uint32_t pixel) {
  uint16_t* p = reinterpret_cast<uint16_t*>(row) + x;
  // A row may start at an odd address, where writing through a uint16_t pointer is not allowed;
  // that case stores each pixel by memcpy.
  if (reinterpret_cast<uintptr_t>(p) % 2 == 0) {
    std::fill_n(p, n, uint16_t(pixel));
  } else {
    for (int i = 0; i < n; ++i) Put16(row + 2 * (x + i), uint16_t(pixel));
  }
}
uint32_t Encode16(uint32_t colour, const ColourTable*) { return Pack565(colour); }

// ---- 24-bit -----------------------------------------------------------------------

void Fetch24(const uint8_t* row, int x, int n, uint32_t* out, const ColourTable*) {
  for (int i = 0; i < n; ++i) out[i] = Load24(row + 3 * (x + i));
}
void Store24(uint8_t* row, int x, int n, const uint32_t* in, const ColourTable*) {
  for (int i = 0; i < n; ++i) Put24(row + 3 * (x + i), in[i]);
}
// Four pixels are three words; write the pattern a word at a time.
void Fill24(uint8_t* row, int x, int n, uint32_t pixel) {
  uint8_t* p = row + 3 * x;
  uint8_t pattern[12];
  // Twelve bytes is the shortest run that is whole in both 3-byte pixels and 4-byte words. The
  // words hold B G R B, G R B G and R B G R, so repeating the three keeps the channels in phase.
  for (int i = 0; i < 4; ++i) Put24(pattern + 3 * i, pixel);
  uint32_t w[3];
  std::memcpy(w, pattern, 12);
  int i = 0;
  // With n = 10, two steps write 8 pixels and the loop below writes the last 2, so nothing lands
  // past the run.
  for (; i + 4 <= n; i += 4, p += 12) {
    std::memcpy(p, &w[0], 4), std::memcpy(p + 4, &w[1], 4), std::memcpy(p + 8, &w[2], 4);
  }
  for (; i < n; ++i, p += 3) Put24(p, pixel);
}
uint32_t EncodeDirect(uint32_t colour, const ColourTable*) { return colour & 0xFFFFFF; }

// ---- 32-bit -----------------------------------------------------------------------

void Fetch32(const uint8_t* row, int x, int n, uint32_t* out, const ColourTable*) {
  // The spare byte of a source pixel can hold anything; clearing it keeps the buffer in 0x00RRGGBB
  // form.
  for (int i = 0; i < n; ++i) out[i] = Load32(row + 4 * (x + i)) & 0xFFFFFF;
}
void Store32(uint8_t* row, int x, int n, const uint32_t* in, const ColourTable*) {
  for (int i = 0; i < n; ++i) Put32(row + 4 * (x + i), in[i] & 0xFFFFFF);
}
#ifdef VORLIX_X86
// Asked at run time because the AVX2 functions are compiled by target attribute whatever the
// build's baseline is. Calling one on a processor without AVX2 would raise an illegal instruction.
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Thirty-two pixels a step in four 32-byte stores; returns the pixels done.
__attribute__((target("avx2"))) int Fill32Avx2(uint8_t* p, int n, uint32_t pixel) {
  __m256i v = _mm256_set1_epi32(int(pixel));
  int i = 0;
  for (; i + 32 <= n; i += 32, p += 128) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 64), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 96), v);
  }
  // A multiple of 32, possibly 0; the caller fills the remaining pixels.
  return i;
}
#endif

// Each stage takes what the wider one left: with AVX2, n = 60 is 32 pixels, then 16, then 12
// single ones. The pixel is written whole, its spare byte included.
void Fill32(uint8_t* row, int x, int n, uint32_t pixel) {
  uint8_t* p = row + 4 * size_t(x);
  int i = 0;
#ifdef VORLIX_X86
  if (HasAvx2()) {
    i = Fill32Avx2(p, n, pixel);
    p += 4 * size_t(i);
  }
  // Sixteen pixels a step in four 16-byte stores.
  __m128i v = _mm_set1_epi32(int(pixel));
  for (; i + 16 <= n; i += 16, p += 64) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 48), v);
  }
#endif
  for (; i < n; ++i, p += 4) Put32(p, pixel);
}

// OpsOf indexes this by the numeric value of PixelFormat, so the rows must stay in the order of
// that enum.
const FormatOps kOps[kPixelFormatCount] = {
    {"1-bit", Fetch1, Store1, Fill1, Encode1},
    {"8-bit", Fetch8, Store8, Fill8, EncodeIndexed},
    {"16-bit 5-6-5", Fetch16, Store16, Fill16, Encode16},
    {"24-bit", Fetch24, Store24, Fill24, EncodeDirect},
    {"32-bit", Fetch32, Store32, Fill32, EncodeDirect},
};

// ---- converters -------------------------------------------------------------------

// Any pair: colours through a small buffer.
void ConvertGeneral(const RowConverter& c, const uint8_t* from, int fromX, uint8_t* to, int toX, int n) {
  // Bounds the stack use whatever the row length: n = 600 goes through in runs of 256, 256 and 88.
  uint32_t buffer[256];
  const FormatOps& in = OpsOf(c.from.format);
  const FormatOps& out = OpsOf(c.to.format);
  for (int done = 0; done < n;) {
    int k = std::min(n - done, 256);
    in.fetch(from, fromX + done, k, buffer, c.from.table);
    out.store(to, toX + done, k, buffer, c.to.table);
    done += k;
  }
}

// Same layout, whole bytes per pixel: the bytes as they are.
template <int Bytes>
void CopyBytes(const RowConverter&, const uint8_t* from, int fromX, uint8_t* to, int toX, int n) {
  // memmove allows the two runs to overlap within one row. For 32-bit pixels the spare byte is
  // carried over unchanged, unlike Store32, which clears it.
  std::memmove(to + size_t(toX) * Bytes, from + size_t(fromX) * Bytes, size_t(n) * Bytes);
}

// Same 1-bit layout: bit by bit, byte-wise when both runs start on a byte.
void CopyBits(const RowConverter&, const uint8_t* from, int fromX, uint8_t* to, int toX, int n) {
  // Whole bytes can move only when both runs start on a byte: n = 20 then copies 2 bytes and
  // leaves 4 bits to the loop. With any other offset the loop handles every pixel.
  if ((fromX & 7) == 0 && (toX & 7) == 0) {
    std::memmove(to + (toX >> 3), from + (fromX >> 3), size_t(n >> 3));
    int whole = n & ~7;
    fromX += whole, toX += whole, n -= whole;
  }
  for (int i = 0; i < n; ++i) SetBit(to, toX + i, Bit(from, fromX + i));
}

#ifdef VORLIX_X86
// Sixteen pixels from three 16-byte loads, spread by byte shuffles; reads
// exactly the 48 bytes the pixels hold.
template <bool Stream>
__attribute__((target("ssse3"))) inline int Bgr24ToBgrx32Loop(const uint8_t* s, uint8_t* d, int n) {
  // Takes the first 12 bytes of a register, four pixels. An index of -1 writes a zero, which
  // becomes each pixel's spare byte.
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  auto put = [](uint8_t* p, __m128i v) {
    if (Stream)
      _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
    else
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  };
  int i = 0;
  for (; i + 16 <= n; i += 16, s += 48, d += 64) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    // Each register must begin with the first byte of a pixel. a begins pixel 0; the two alignr
    // results begin at source bytes 12 and 24, pixels 4 and 8; c moved down by 4 begins at byte
    // 36, pixel 12.
    put(d, _mm_shuffle_epi8(a, spread));
    put(d + 16, _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread));
    put(d + 32, _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread));
    put(d + 48, _mm_shuffle_epi8(_mm_srli_si128(c, 4), spread));
  }
  return i;
}
// Long runs go around the cache: the surface is far larger than it, and
// stores that skip it need not read each line first.
constexpr int kStreamPixels = 512;
__attribute__((target("ssse3"))) int Bgr24ToBgrx32Ssse3(const uint8_t* s, uint8_t* d, int n) {
  // A streaming store faults unless its address is a multiple of 16, so other destinations take
  // the plain stores. Checking the start is enough, since each step moves d by 64 bytes.
  if (n < kStreamPixels || reinterpret_cast<uintptr_t>(d) % 16) return Bgr24ToBgrx32Loop<false>(s, d, n);
  int i = Bgr24ToBgrx32Loop<true>(s, d, n);
  // Streaming stores are weakly ordered. The fence puts them before any later store, so another
  // thread that sees a later write also sees these pixels.
  _mm_sfence();
  return i;
}
bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

// 24-bit DIB onto a 32-bit surface: shuffles where the processor has them,
// else four pixels from three loaded words.
void Bgr24ToBgrx32(const RowConverter&, const uint8_t* from, int fromX, uint8_t* to, int toX, int n) {
  const uint8_t* s = from + 3 * size_t(fromX);
  uint8_t* d = to + 4 * size_t(toX);
  int i = 0;
#ifdef VORLIX_X86
  // The vector part finishes a multiple of 16 pixels and the loops below take over from there: n =
  // 23 is 16, then 4, then 3.
  if (HasSsse3()) {
    i = Bgr24ToBgrx32Ssse3(s, d, n);
    s += 3 * size_t(i), d += 4 * size_t(i);
  }
#endif
  for (; i + 4 <= n; i += 4, s += 12, d += 16) {
    // On a little-endian machine the bytes from low to high are B0 G0 R0 B1 in a, G1 R1 B2 G2 in b
    // and R2 B3 G3 R3 in e. Pixels 1 and 2 therefore each join parts of two words, and the masks
    // remove the bytes of their neighbours.
    uint32_t a = Load32(s), b = Load32(s + 4), e = Load32(s + 8);
    Put32(d, a & 0xFFFFFF);
    Put32(d + 4, (a >> 24 | b << 8) & 0xFFFFFF);
    Put32(d + 8, (b >> 16 | e << 16) & 0xFFFFFF);
    Put32(d + 12, e >> 8);
  }
  for (; i < n; ++i, s += 3, d += 4) Put32(d, Load24(s));
}

// 32-bit onto 24-bit: drop the spare byte.
void Bgrx32ToBgr24(const RowConverter&, const uint8_t* from, int fromX, uint8_t* to, int toX, int n) {
  const uint8_t* s = from + 4 * size_t(fromX);
  uint8_t* d = to + 3 * size_t(toX);
  // Put24 writes just three bytes, so the pixel after the run is not touched.
  for (int i = 0; i < n; ++i, s += 4, d += 3) Put24(d, Load32(s));
}

// 24- or 32-bit onto a 16-bit screen.
template <int Bytes>
void DirectTo565(const RowConverter&, const uint8_t* from, int fromX, uint8_t* to, int toX, int n) {
  // Both source formats begin with B, G, R, so Load24 reads either one and Bytes only sets the
  // stride.
  const uint8_t* s = from + Bytes * size_t(fromX);
  for (int i = 0; i < n; ++i, s += Bytes) Put16(to + 2 * size_t(toX + i), Pack565(Load24(s)));
}

// 8-bit source, any destination: each value looked up once per converter.
// 8 to 8 without vector instructions: eight pixels a word in and out.
void Lut8To8(const RowConverter& c, const uint8_t* from, int fromX, uint8_t* to, int toX, int n) {
  const uint8_t* s = from + fromX;
  uint8_t* d = to + toX;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t in, out = 0;
    std::memcpy(&in, s + i, 8);
    // Byte b of the input goes to byte b of the output, so the result does not depend on the
    // machine's byte order.
    for (int b = 0; b < 8; ++b) out |= uint64_t(uint8_t(c.lut[(in >> (8 * b)) & 0xFF])) << (8 * b);
    std::memcpy(d + i, &out, 8);
  }
  for (; i < n; ++i) d[i] = uint8_t(c.lut[s[i]]);
}
#ifdef VORLIX_X86
bool HasVbmi() {
  // Both are needed: VBMI brings the two-table byte permute, BW the byte mask and the blend.
  static const bool has = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
  return has;
}

// Sixty-four pixels a step: two byte permutes over the two halves of the
// table, the value's top bit choosing between them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void Lut8To8Vbmi(const RowConverter& c, const uint8_t* from,
                                                                        int fromX, uint8_t* to, int toX, int n) {
  // The 64-byte alignment is required by the aligned loads below. The table is narrowed to bytes
  // again on each call, since the permutes look up bytes and not the converter's words.
  alignas(64) uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(c.lut[i]);
  const __m512i t0 = _mm512_load_si512(table), t1 = _mm512_load_si512(table + 64);
  const __m512i t2 = _mm512_load_si512(table + 128), t3 = _mm512_load_si512(table + 192);
  const uint8_t* s = from + fromX;
  uint8_t* d = to + toX;
  int i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(s + i);
    // The permute uses the low 7 bits of each value, 128 entries per pair of registers. Value 200
    // has low bits 72, which picks entry 8 of t3, that is table[200]; its top bit is set, so the
    // blend takes high.
    const __m512i low = _mm512_permutex2var_epi8(t0, v, t1);
    const __m512i high = _mm512_permutex2var_epi8(t2, v, t3);
    _mm512_storeu_si512(d + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high));
  }
  for (; i < n; ++i) d[i] = table[s[i]];
}

// Reads exactly eight source bytes and widens them to indices. The scale of 4 requires table
// entries of 32 bits.
__attribute__((target("avx2"))) inline __m256i Gather8(const int* table, const uint8_t* p) {
  const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm256_i32gather_epi32(table, _mm256_cvtepu8_epi32(eight), 4);
}

// Thirty-two pixels a step: four gathers of eight table words, narrowed.
__attribute__((target("avx2"))) void Lut8To8Avx2(const RowConverter& c, const uint8_t* from, int fromX, uint8_t* to,
                                                 int toX, int n) {
  const int* table = reinterpret_cast<const int*>(c.lut);
  const uint8_t* s = from + fromX;
  uint8_t* d = to + toX;
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    // The packs below saturate rather than truncate. That changes nothing here, because an 8-bit
    // destination's lut holds palette indices from EncodeIndexed, at most 255.
    const __m256i a = Gather8(table, s + i), b = Gather8(table, s + i + 8);
    const __m256i e = Gather8(table, s + i + 16), f = Gather8(table, s + i + 24);
    // packs work within halves: restore the order with one dword permute
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(a, b), _mm256_packus_epi32(e, f));
    // After the packs the dwords are the first halves of a, b, e, f and then their second halves.
    // Taking 0, 4, 1, 5 and so on puts each second half back behind its first.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_permutevar8x32_epi32(bytes, order));
  }
  for (; i < n; ++i) d[i] = uint8_t(c.lut[s[i]]);
}
#endif

// The lut entries are already encoded for the destination, so this and the two routines below only
// look up and write.
void Lut8To16(const RowConverter& c, const uint8_t* from, int fromX, uint8_t* to, int toX, int n) {
  for (int i = 0; i < n; ++i) Put16(to + 2 * size_t(toX + i), uint16_t(c.lut[from[fromX + i]]));
}
void Lut8To24(const RowConverter& c, const uint8_t* from, int fromX, uint8_t* to, int toX, int n) {
  uint8_t* d = to + 3 * size_t(toX);
  for (int i = 0; i < n; ++i, d += 3) Put24(d, c.lut[from[fromX + i]]);
}
void Lut8To32(const RowConverter& c, const uint8_t* from, int fromX, uint8_t* to, int toX, int n) {
  uint8_t* d = to + 4 * size_t(toX);
  for (int i = 0; i < n; ++i, d += 4) Put32(d, c.lut[from[fromX + i]]);
}
// 1-bit source onto a whole-byte destination through the two looked-up values.
void Lut1ToDirect(const RowConverter& c, const uint8_t* from, int fromX, uint8_t* to, int toX, int n) {
  const FormatOps& out = OpsOf(c.to.format);
  // A fill of one pixel is used because it accepts an encoded value; store would take a colour and
  // encode it again.
  for (int i = 0; i < n; ++i) out.fill(to, toX + i, 1, c.lut[Bit(from, fromX + i)]);
}

// Vbmi, Avx2: the processor has AVX-512 VBMI or AVX2 (and the choice allows
// them, see ConverterChoice).
enum class Need { Any, SameColours, Vbmi, Avx2 };
struct FastPath {
  PixelFormat from, to;
  Need need;
  RowConverter::Run run;
  const char* name;
};

// The first row that fits wins, so order matters. For 8 to 8 the plain copy comes first, then
// permutes, gathers and the portable loop; a Need::Any row placed earlier would hide those after
// it. Pairs without a fitting row, such as 8 to 1 or 1 to 1 with different colours, stay on
// ConvertGeneral.
const FastPath kFastPaths[] = {
    {PixelFormat::Bits1, PixelFormat::Bits1, Need::SameColours, CopyBits, "copy 1-bit"},
    {PixelFormat::Index8, PixelFormat::Index8, Need::SameColours, CopyBytes<1>, "copy 8-bit"},
    {PixelFormat::Rgb565, PixelFormat::Rgb565, Need::Any, CopyBytes<2>, "copy 16-bit"},
    {PixelFormat::Bgr24, PixelFormat::Bgr24, Need::Any, CopyBytes<3>, "copy 24-bit"},
    {PixelFormat::Bgrx32, PixelFormat::Bgrx32, Need::Any, CopyBytes<4>, "copy 32-bit"},
    {PixelFormat::Bgr24, PixelFormat::Bgrx32, Need::Any, Bgr24ToBgrx32, "24 to 32"},
    {PixelFormat::Bgrx32, PixelFormat::Bgr24, Need::Any, Bgrx32ToBgr24, "32 to 24"},
    {PixelFormat::Bgr24, PixelFormat::Rgb565, Need::Any, DirectTo565<3>, "24 to 16"},
    {PixelFormat::Bgrx32, PixelFormat::Rgb565, Need::Any, DirectTo565<4>, "32 to 16"},
#ifdef VORLIX_X86
    {PixelFormat::Index8, PixelFormat::Index8, Need::Vbmi, Lut8To8Vbmi, "8 to 8 through the colours, by permutes"},
    {PixelFormat::Index8, PixelFormat::Index8, Need::Avx2, Lut8To8Avx2, "8 to 8 through the colours, by gathers"},
#endif
    {PixelFormat::Index8, PixelFormat::Index8, Need::Any, Lut8To8, "8 to 8 through the colours"},
    {PixelFormat::Index8, PixelFormat::Rgb565, Need::Any, Lut8To16, "8 to 16"},
    {PixelFormat::Index8, PixelFormat::Bgr24, Need::Any, Lut8To24, "8 to 24"},
    {PixelFormat::Index8, PixelFormat::Bgrx32, Need::Any, Lut8To32, "8 to 32"},
    {PixelFormat::Bits1, PixelFormat::Index8, Need::Any, Lut1ToDirect, "1 to 8"},
    {PixelFormat::Bits1, PixelFormat::Rgb565, Need::Any, Lut1ToDirect, "1 to 16"},
    {PixelFormat::Bits1, PixelFormat::Bgr24, Need::Any, Lut1ToDirect, "1 to 24"},
    {PixelFormat::Bits1, PixelFormat::Bgrx32, Need::Any, Lut1ToDirect, "1 to 32"},
};

// Answers only for the processor and the caller's choice. SameColours passes here because
// MakeRowConverter tests it separately.
bool ProcessorHas(Need need, ConverterChoice choice) {
#ifdef VORLIX_X86
  if (need == Need::Vbmi) return choice == ConverterChoice::Fastest && HasVbmi();
  if (need == Need::Avx2) return choice != ConverterChoice::Portable && HasAvx2();
  return true;
#else
  (void)choice;
  return need != Need::Vbmi && need != Need::Avx2;
#endif
}

bool Indexed(PixelFormat f) { return f == PixelFormat::Bits1 || f == PixelFormat::Index8; }

}  // namespace

// Must be called after any change to colours or count: reset() copies the colours and drops the
// candidate lists and the remembered last result, which would otherwise answer for the old table.
void ColourTable::update() { nearest.reset(colours, count); }

// Any other depth, 4 for instance, returns false and leaves *format unwritten.
bool FormatOfDepth(int bitsPerPixel, PixelFormat* format) {
  switch (bitsPerPixel) {
    case 1: *format = PixelFormat::Bits1; return true;
    case 8: *format = PixelFormat::Index8; return true;
    case 16: *format = PixelFormat::Rgb565; return true;
    case 24: *format = PixelFormat::Bgr24; return true;
    case 32: *format = PixelFormat::Bgrx32; return true;
    default: return false;
  }
}

const FormatOps& OpsOf(PixelFormat format) { return kOps[int(format)]; }

bool SameColours(const PixelLayout& a, const PixelLayout& b) {
  if (a.format != b.format) return false;
  // The direct formats carry their colours in the pixels, so equal formats are enough. For indexed
  // ones a shared table settles it without comparing entries.
  if (!Indexed(a.format) || a.table == b.table) return true;
  const ColourTable& x = Table(a.table);
  const ColourTable& y = Table(b.table);
  // Compares every value a pixel can hold, not just the entries in use. Values past a table's
  // count read as black, so tables of different lengths can still match; equal colours in another
  // order do not.
  int n = a.format == PixelFormat::Bits1 ? 2 : 256;
  for (int i = 0; i < n; ++i)
    if (TableColour(x, unsigned(i)) != TableColour(y, unsigned(i))) return false;
  return true;
}

void MakeRowConverter(PixelLayout from, PixelLayout to, ConverterChoice choice, RowConverter* out) {
  out->from = from;
  out->to = to;
  // The general path is set first and stays if no row fits. It reads both tables on each run, so
  // they must outlive the converter.
  out->run = ConvertGeneral;
  out->name = "general";
  if (choice == ConverterChoice::General) return;
  bool same = SameColours(from, to);
  for (const FastPath& path : kFastPaths) {
    if (path.from != from.format || path.to != to.format) continue;
    if (path.need == Need::SameColours && !same) continue;
    if (!ProcessorHas(path.need, choice)) continue;
    out->run = path.run;
    out->name = path.name;
    break;
  }
  // ConvertGeneral does not use the lut, so filling it is skipped there. Otherwise it is a
  // snapshot: after either table changes, the converter has to be made again to show the new
  // colours.
  if (Indexed(from.format) && out->run != ConvertGeneral) {
    const ColourTable& t = Table(from.table);
    int n = from.format == PixelFormat::Bits1 ? 2 : 256;
    // Each source value is resolved to a colour and encoded once here, not per pixel. If value 3
    // is 0xFF0000 and the destination is 5-6-5, lut[3] is 0xF800 and the row loops write that
    // directly.
    for (int i = 0; i < n; ++i) out->lut[i] = OpsOf(to.format).encode(TableColour(t, unsigned(i)), to.table);
  }
}

}  // namespace vorlix
