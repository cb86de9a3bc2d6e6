// The source of a moving frame. The picture is described to the drawing
// services as a DIB in its own row order (a negative height for top-down
// rows), so pictures decoded for either path of the view come out upright.
// The source has 4 bytes a pixel, which is what lets each step's row blend
// run as one straight vectorised loop (display/bilinear_rect.h).
#include "display/motion_source.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "display/display_map.h"
#include "display/gamma.h"

namespace {

// Grey pictures (with or without a palette) and blue-green-red ones, in DIB rows.
bool Describe(const Bitmap* picture, DisplayInfo* desc) {
  const bool grey = picture->type == BITMAP_GREY || picture->type == BITMAP_INDEXED;
  const bool colour = picture->type == BITMAP_BGR;
  if (!(grey || colour) || !picture->pixels || picture->width < 1 || picture->height < 1) return false;
  const int bitCount = grey ? 8 : 24;
  if (int64_t(picture->bytesPerLine) != (int64_t(picture->width) * bitCount + 31) / 32 * 4) return false;
  std::memset(desc, 0, sizeof *desc);
  BITMAPINFOHEADER& h = desc->bmiHeader;
  h.biSize = sizeof h;
  h.biWidth = picture->width;
  h.biHeight = (picture->flags & BITMAP_BOTTOM_UP) ? picture->height : -picture->height;
  h.biPlanes = 1;
  h.biBitCount = WORD(bitCount);
  h.biCompression = BI_RGB;
  if (!grey) return true;
  const uint8_t* planes = picture->palette;
  for (int i = 0; i < 256; ++i)
    desc->bmiColors[i] = planes ? RGBQUAD{planes[512 + i], planes[256 + i], planes[i], 0}
                                : RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  return true;
}

void ApplyGamma(DisplayBitmap* source, float gamma) {
  if (!(gamma > 0.01f)) return;
  uint8_t table[256];
  GammaTableFill(gamma, table);
  bool identity = true;
  for (int i = 0; i < 256 && identity; ++i) identity = table[i] == i;
  if (identity) return;
  uint8_t* p = source->bits;
  const size_t n = size_t(source->bytesPerLine) * size_t(source->height);
  for (size_t i = 0; i < n; ++i) p[i] = table[p[i]];
}

DisplayBitmap* NewSection(HDC dc, int32_t width, int32_t height) {
  auto* source = static_cast<DisplayBitmap*>(std::calloc(1, sizeof(DisplayBitmap)));
  if (!source) return nullptr;
  DisplayInfo desc{};
  desc.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  source->handle = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&desc), DIB_RGB_COLORS, &bits, nullptr, 0);
  source->bits = static_cast<uint8_t*>(bits);
  source->bitsPerPixel = 32;
  source->bytesPerLine = 4 * width;
  source->width = width;
  source->height = height;
  if (source->handle && source->bits) return source;
  if (source->handle) DeleteObject(source->handle);
  std::free(source);
  return nullptr;
}

}  // namespace

void MotionSourceSize(int32_t pictureWidth, int32_t pictureHeight, int32_t frameWidth, int32_t frameHeight,
                      double scale, int32_t* width, int32_t* height) {
  const double w = std::ceil(frameWidth * scale), h = std::ceil(frameHeight * scale);
  *width = w < pictureWidth ? int32_t(w) : pictureWidth;
  *height = h < pictureHeight ? int32_t(h) : pictureHeight;
  if (*width < 1) *width = 1;
  if (*height < 1) *height = 1;
}

DisplayBitmap* MotionSourceBuild(HWND window, const Bitmap* picture, int32_t width, int32_t height, float gamma) {
  DisplayInfo desc;
  if (!picture || width < 1 || height < 1 || !Describe(picture, &desc)) return nullptr;
  HDC dc = GetDC(window);
  DisplayBitmap* source = NewSection(dc, width, height);
  HDC memory = source ? CreateCompatibleDC(dc) : nullptr;
  if (memory) {
    HGDIOBJ previous = SelectObject(memory, source->handle);
    SetStretchBltMode(memory, HALFTONE);
    StretchDIBits(memory, 0, 0, width, height, 0, 0, picture->width, picture->height, picture->pixels,
                  reinterpret_cast<const BITMAPINFO*>(&desc), DIB_RGB_COLORS, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    GdiFlush();
    ApplyGamma(source, gamma);
  } else if (source) {
    DeleteObject(source->handle);
    std::free(source);
    source = nullptr;
  }
  if (dc) ReleaseDC(window, dc);
  return source;
}
