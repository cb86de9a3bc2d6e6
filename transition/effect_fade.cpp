// Family 1, the cross-fade. The engine reloads the fade buffer with the old
// picture before every step, so each step mixes afresh from the old and the
// new picture and the result depends on the progress alone: at 100 the
// weight of the new picture is 256 and the buffer holds it exactly.
#include <cstdint>

#include "transition/effects.h"

namespace {

void MixRows(const DisplayBitmap* next, DisplayBitmap* buffer, int weight) {
  const int rowBytes = next->width * 3;  // the padding bytes are left alone
  for (int32_t row = 0; row < next->height; ++row) {
    const uint8_t* n = next->bits + size_t(row) * size_t(next->bytesPerLine);
    uint8_t* b = buffer->bits + size_t(row) * size_t(buffer->bytesPerLine);
    for (int i = 0; i < rowBytes; ++i) b[i] = uint8_t((n[i] * weight + b[i] * (256 - weight)) >> 8);
  }
}

}  // namespace

void FadeStep(TransitionFrame* frame, int progress) {
  DisplayBitmap* next = frame->composed;
  DisplayBitmap* buffer = frame->fadeBuffer;
  if (!next || !buffer || !next->bits || !buffer->bits) return;
  MixRows(next, buffer, progress * 256 / 100);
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
