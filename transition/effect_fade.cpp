// Family 1, the cross-fade. Each step mixes afresh from the old and the new
// picture, so the result depends on the progress alone: at 100 the weight of
// the new picture is 256 and the window holds it exactly. The engine loads
// the old picture once into a surface of its own.
//
// A step mixes a band of rows at a time into a small buffer and draws that
// band at once, while it is still in the cache: the mixed frame never exists
// whole, so a step makes one pass over the pictures and one over the window
// instead of writing and reading back a full-frame buffer, which at 3840 x
// 2160 is 25 MB each way.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "transition/effects.h"

namespace {

// About this many bytes of mixed rows a band: well inside the second-level
// cache, and under the C library's threshold for mapping fresh pages, so the
// buffer of every step reuses the same memory.
constexpr size_t kBandBytes = 96 * 1024;

// Each mixed byte is a weighted mean of two bytes, at most 255 x 256, so the
// sums fit 16 bits and the compiler can mix sixteen bytes a vector.
template <int>
inline void MixBytes(const uint8_t* n, const uint8_t* o, uint8_t* b, int count, int weight) {
  const uint16_t wn = uint16_t(weight), wb = uint16_t(256 - weight);
  for (int i = 0; i < count; ++i) b[i] = uint8_t(uint16_t(n[i] * wn + o[i] * wb) >> 8);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void MixBytesAvx2(const uint8_t* n, const uint8_t* o, uint8_t* b, int count,
                                                  int weight) {
  MixBytes<2>(n, o, b, count, weight);
}
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

void FadeStep(TransitionFrame* frame, int progress) {
  const DisplayBitmap* next = frame->composed;
  const DisplayBitmap* old = frame->fadeOld;
  if (!next || !old || !next->bits || !old->bits) return;
  const int width = next->width, height = next->height;
  const size_t line = size_t(next->bytesPerLine);
  const int bandRows = int(std::clamp<size_t>(kBandBytes / line, 1, size_t(height)));
  uint8_t* band = static_cast<uint8_t*>(std::malloc(line * size_t(bandRows)));
  if (!band) return;
#if defined(__x86_64__) || defined(__i386__)
  auto mix = HasAvx2() ? MixBytesAvx2 : MixBytes<0>;
#else
  auto mix = MixBytes<0>;
#endif
  const int weight = progress * 256 / 100;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // Both pictures are bottom-up: memory row r is line height - 1 - r. Bands
  // go from the top line down, each a bottom-up picture of its own.
  for (int lineTop = 0; lineTop < height; lineTop += bandRows) {
    const int rows = std::min(bandRows, height - lineTop);
    const int firstRow = height - lineTop - rows;  // the band's lowest line, first in memory
    for (int k = 0; k < rows; ++k) {
      const size_t at = size_t(firstRow + k);
      mix(next->bits + at * line, old->bits + at * size_t(old->bytesPerLine), band + size_t(k) * line, width * 3,
          weight);  // the padding bytes are left alone
    }
    info.bmiHeader.biHeight = rows;
    StretchDIBits(frame->windowDc, frame->x, frame->y + lineTop, width, rows, 0, 0, width, rows, band, &info,
                  DIB_RGB_COLORS, SRCCOPY);
  }
  std::free(band);
}
