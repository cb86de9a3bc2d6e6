// Work surfaces. The fill writes the pixel bytes directly: it runs once per
// step for the fade, over the whole surface, and a byte loop is cheaper than
// a brush fill through a memory DC. The frame itself goes through a blit
// because it may be a palette frame of an 8-bit display, which the blit
// turns into colours through the frame's colour table.
#include "transition/work_surface.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "view/cbmp.h"

DisplayBitmap* WorkSurfaceCreate(int width, int height, COLORREF background) {
  if (width < 1 || height < 1) return nullptr;
  DisplayBitmap* surface = static_cast<DisplayBitmap*>(std::calloc(1, sizeof(DisplayBitmap)));
  if (!surface) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  surface->handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!surface->handle || !bits) {
    ViewDeleteFrame(surface);
    return nullptr;
  }
  surface->bitsPerPixel = 24;
  surface->bytesPerLine = DeviceBitmapRowBytes(width, 24);
  surface->width = width;
  surface->height = height;
  surface->bits = static_cast<uint8_t*>(bits);
  WorkSurfaceFill(surface, background);
  return surface;
}

void WorkSurfaceFill(DisplayBitmap* surface, COLORREF background) {
  if (!surface || !surface->bits) return;
  const uint8_t blue = GetBValue(background), green = GetGValue(background), red = GetRValue(background);
  uint8_t* first = surface->bits;
  for (int32_t x = 0; x < surface->width; ++x) {
    first[3 * x] = blue;
    first[3 * x + 1] = green;
    first[3 * x + 2] = red;
  }
  const size_t line = size_t(surface->bytesPerLine);
  for (int32_t y = 1; y < surface->height; ++y)
    std::memcpy(first + size_t(y) * line, first, line);
}

void WorkSurfaceDraw(DisplayBitmap* surface, HDC compatible, const DisplayBitmap* frame) {
  if (!surface || !frame) return;
  WorkSurfaceDrawAt(surface, compatible, frame, (surface->width - frame->width) / 2,
                    (surface->height - frame->height) / 2);
}

void WorkSurfaceDrawAt(DisplayBitmap* surface, HDC compatible, const DisplayBitmap* frame, int left, int top) {
  if (!surface || !frame || !frame->handle) return;
  HDC target = CreateCompatibleDC(compatible);
  HDC source = CreateCompatibleDC(compatible);
  if (target && source) {
    HGDIOBJ oldTarget = SelectObject(target, surface->handle);
    HGDIOBJ oldSource = SelectObject(source, frame->handle);
    BitBlt(target, left, top, frame->width, frame->height, source, 0, 0, SRCCOPY);
    SelectObject(source, oldSource);
    SelectObject(target, oldTarget);
  }
  if (source) DeleteDC(source);
  if (target) DeleteDC(target);
}
