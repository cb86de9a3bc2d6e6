// Family 1, the cross-fade. Each step mixes afresh from the old and the new
// picture, so the result depends on the progress alone: at 100 the weight of
// the new picture is 256 and the buffer holds it exactly. The engine loads
// the old picture once into a surface of its own and every step mixes it
// with the new one into the fade buffer.
#include <cstdint>

#include "transition/effects.h"

namespace {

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

void MixRows(const DisplayBitmap* next, const DisplayBitmap* old, DisplayBitmap* buffer, int weight) {
  const int rowBytes = next->width * 3;  // the padding bytes are left alone
#if defined(__x86_64__) || defined(__i386__)
  auto mix = HasAvx2() ? MixBytesAvx2 : MixBytes<0>;
#else
  auto mix = MixBytes<0>;
#endif
  for (int32_t row = 0; row < next->height; ++row) {
    const uint8_t* n = next->bits + size_t(row) * size_t(next->bytesPerLine);
    const uint8_t* o = old->bits + size_t(row) * size_t(old->bytesPerLine);
    uint8_t* b = buffer->bits + size_t(row) * size_t(buffer->bytesPerLine);
    mix(n, o, b, rowBytes, weight);
  }
}

}  // namespace

void FadeStep(TransitionFrame* frame, int progress) {
  DisplayBitmap* next = frame->composed;
  DisplayBitmap* buffer = frame->fadeBuffer;
  const DisplayBitmap* old = frame->fadeOld;
  if (!next || !buffer || !old || !next->bits || !buffer->bits || !old->bits) return;
  MixRows(next, old, buffer, progress * 256 / 100);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = buffer->width;
  info.bmiHeader.biHeight = buffer->height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  StretchDIBits(frame->windowDc, frame->x, frame->y, buffer->width, buffer->height, 0, 0, buffer->width,
                buffer->height, buffer->bits, &info, DIB_RGB_COLORS, SRCCOPY);
}
