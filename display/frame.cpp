// Building frames. FrameStretch describes the picture as a bottom-up DIB of
// its own bit count (1, 8 with a colour table, 24 or 32) and lets the drawing
// services stretch it; the gamma pass afterwards uses the display map's curve.
#include "display/frame.h"

#include <cstdlib>
#include <cstring>

#include "display/display_map.h"
#include "display/gamma.h"

int FrameFitSize(int pw, int ph, int sw, int sh, int fitWindow, int* width, int* height) {
  if (!(pw > sw || ph > sh || fitWindow) || pw < 1 || ph < 1) return 0;
  int64_t h = sh, w = int64_t(sh) * pw / ph;
  if (w > sw) {
    w = sw;
    h = int64_t(sw) * ph / pw;
  }
  // A very long picture still gets one row or column, never an empty frame.
  *width = int(w < 1 ? 1 : w);
  *height = int(h < 1 ? 1 : h);
  return 1;
}

namespace {

int PictureBitCount(const Bitmap* bitmap) {
  const int bits = bitmap->samplesPerPixel * bitmap->bitsPerSample;
  return bits == 1 || bits >= 24 ? bits : 8;
}

void DescribePicture(DisplayInfo* desc, const Bitmap* bitmap, int bitCount) {
  std::memset(desc, 0, sizeof *desc);
  BITMAPINFOHEADER& h = desc->bmiHeader;
  h.biSize = sizeof h;
  h.biWidth = bitmap->width;
  h.biHeight = bitmap->height;
  h.biPlanes = 1;
  h.biBitCount = WORD(bitCount);
  h.biCompression = BI_RGB;
  if (bitCount != 1 && bitCount != 8) return;
  const int n = bitCount == 1 ? 2 : 256;
  const uint8_t* planes = bitmap->palette;
  for (int i = 0; i < n; ++i) {
    const int grey = bitCount == 1 ? i * 255 : i;
    desc->bmiColors[i] = planes ? RGBQUAD{planes[512 + i], planes[256 + i], planes[i], 0}
                                : RGBQUAD{BYTE(grey), BYTE(grey), BYTE(grey), 0};
  }
}

// The drawing services read bytesPerLine x height bytes of DIB rows; a
// picture with other rows would be read past its end.
bool RowsAreDibRows(const Bitmap* bitmap, int bitCount) {
  if (!bitmap->pixels || bitmap->width < 1 || bitmap->height < 1) return false;
  const int64_t rowBytes = (int64_t(bitmap->width) * bitCount + 31) / 32 * 4;
  return rowBytes == bitmap->bytesPerLine;
}

void ApplyGamma(DisplayBitmap* frame, float gamma) {
  uint8_t table[256];
  GammaTableFill(gamma, table);
  bool identity = true;
  for (int i = 0; i < 256 && identity; ++i) identity = table[i] == i;
  if (identity) return;  // gamma near 1: every byte would map to itself
  uint8_t* p = frame->bits;
  const size_t n = size_t(frame->bytesPerLine) * size_t(frame->height);
  for (size_t i = 0; i < n; ++i) p[i] = table[p[i]];
}

}  // namespace

namespace {

// The stretch itself, through a memory DC made compatible with `reference`
// (null: the screen).
void StretchWith(HDC reference, DisplayBitmap* frame, const Bitmap* bitmap, int sx, int sy, int sw, int sh,
                 float gamma, DWORD rop, int halftone) {
  const int bitCount = PictureBitCount(bitmap);
  if (RowsAreDibRows(bitmap, bitCount)) {
    DisplayInfo desc;
    DescribePicture(&desc, bitmap, bitCount);
    HDC memory = CreateCompatibleDC(reference);
    if (memory) {
      HGDIOBJ previous = SelectObject(memory, frame->handle);
      if (halftone) SetStretchBltMode(memory, HALFTONE);
      StretchDIBits(memory, 0, 0, frame->width, frame->height, sx, sy, sw, sh, bitmap->pixels,
                    reinterpret_cast<const BITMAPINFO*>(&desc), DIB_RGB_COLORS, rop);
      SelectObject(memory, previous);
      DeleteDC(memory);
    }
  }
  if (frame->bitsPerPixel >= 24 && gamma > 0.01f) ApplyGamma(frame, gamma);
}

}  // namespace

void FrameStretch(DisplayBitmap* frame, const Bitmap* bitmap, int sx, int sy, int sw, int sh, float gamma, DWORD rop,
                  int halftone) {
  if (!frame || !frame->handle || !frame->bits || !bitmap) return;
  HDC screen = GetDC(nullptr);
  StretchWith(screen, frame, bitmap, sx, sy, sw, sh, gamma, rop, halftone);
  if (screen) ReleaseDC(nullptr, screen);
}

namespace {

// The frame-mode way: a 24-bit section smoothed by the halftone stretch.
// `compatible`: made off the interface thread, drawn through a DC compatible
// with that one instead of the screen's.
void BuildSmoothed(DisplayBitmap* frame, HDC dc, const Bitmap* bitmap, int width, int height, float gamma,
                   HDC compatible) {
  frame->bitsPerPixel = 24;
  frame->bytesPerLine = DeviceBitmapRowBytes(width, 24);
  frame->width = width;
  frame->height = height;
  DisplayInfo desc{};
  desc.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  frame->handle = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&desc), DIB_RGB_COLORS, &bits, nullptr, 0);
  frame->bits = static_cast<uint8_t*>(bits);
  if (!frame->handle || !frame->bits) return;
  if (compatible)
    StretchWith(compatible, frame, bitmap, 0, 0, bitmap->width, bitmap->height, gamma, SRCCOPY, 1);
  else
    FrameStretch(frame, bitmap, 0, 0, bitmap->width, bitmap->height, gamma, SRCCOPY, 1);
}

void BuildConverted(DisplayBitmap* frame, const FrameView* view, int depth, Bitmap* bitmap, int width, int height) {
  void* bits = nullptr;
  frame->handle = DeviceBitmapCreate(view->window, bitmap, width, height, &bits, view->gamma);
  frame->bits = static_cast<uint8_t*>(bits);
  BITMAP info{};
  if (frame->handle && GetObjectA(frame->handle, sizeof info, &info)) {
    frame->width = info.bmWidth;
    frame->height = info.bmHeight;
  }
  frame->bitsPerPixel = DeviceBitmapBitsPerPixel(bitmap->type, depth);
  frame->bytesPerLine = DeviceBitmapRowBytes(frame->width, frame->bitsPerPixel);
}

void DestroyPicture(Bitmap* bitmap) {
  BitmapFree(bitmap);
  std::free(bitmap);
}

FrameScreen ScreenOf(HDC dc) {
  return FrameScreen{dc ? GetDeviceCaps(dc, HORZRES) : 0, dc ? GetDeviceCaps(dc, VERTRES) : 0,
                     dc ? GetDeviceCaps(dc, BITSPIXEL) : 24};
}

bool SameFacts(const FrameView& a, const FrameScreen& as, const FrameView& b, const FrameScreen& bs) {
  return a.window == b.window && a.fitWindow == b.fitWindow && a.frameMode == b.frameMode && a.gamma == b.gamma &&
         a.areaWidth == b.areaWidth && a.areaHeight == b.areaHeight && as.width == bs.width &&
         as.height == bs.height && as.depth == bs.depth;
}

// The area a frame is fitted to. A frame fitted to the screen but shown in a
// smaller window would be cut to the window's middle, so the view names the
// area it shows frames in; without one, the screen's.
void FrameArea(const FrameView& view, const FrameScreen& screen, int* width, int* height) {
  const bool ownArea = view.areaWidth > 0 && view.areaHeight > 0;
  *width = ownArea ? view.areaWidth : screen.width;
  *height = ownArea ? view.areaHeight : screen.height;
}

void DeleteFrame(DisplayBitmap* frame) {
  if (!frame) return;
  if (frame->handle) DeleteObject(frame->handle);
  std::free(frame);
}

// The prepared frame when it was made with these facts, else null; the
// prepared record is used up either way.
DisplayBitmap* TakePrepared(FramePrepared* prepared, const FrameView& view, const FrameScreen& screen) {
  if (!prepared || !prepared->frame) return nullptr;
  DisplayBitmap* frame = prepared->frame;
  prepared->frame = nullptr;
  if (SameFacts(prepared->view, prepared->screen, view, screen)) return frame;
  DeleteFrame(frame);
  return nullptr;
}

}  // namespace

FrameScreen FrameScreenOf(HWND window) {
  HDC dc = GetDC(window);
  const FrameScreen screen = ScreenOf(dc);
  if (dc) ReleaseDC(window, dc);
  return screen;
}

DisplayBitmap* FrameBuildAhead(const FrameView* view, const FrameScreen& screen, const Bitmap* bitmap,
                               HDC compatible) {
  if (!view || !bitmap || !compatible || !DisplayMapCanShow(bitmap)) return nullptr;
  int width = -1, height = -1, areaWidth = 0, areaHeight = 0;
  FrameArea(*view, screen, &areaWidth, &areaHeight);
  const int fitted =
      FrameFitSize(bitmap->width, bitmap->height, areaWidth, areaHeight, view->fitWindow, &width, &height);
  if (fitted && !view->frameMode) return nullptr;  // scaled through a buffer with the window's DC
  auto* frame = static_cast<DisplayBitmap*>(std::calloc(1, sizeof(DisplayBitmap)));
  if (!frame) return nullptr;
  if (fitted) {
    BuildSmoothed(frame, nullptr, bitmap, width, height, view->gamma, compatible);
  } else {
    void* bits = nullptr;
    frame->handle = DeviceBitmapCreateAhead(screen.depth, bitmap, &bits, view->gamma);
    frame->bits = static_cast<uint8_t*>(bits);
    frame->bitsPerPixel = DeviceBitmapBitsPerPixel(bitmap->type, screen.depth);
    frame->width = bitmap->width;
    frame->height = bitmap->height;
    frame->bytesPerLine = DeviceBitmapRowBytes(frame->width, frame->bitsPerPixel);
  }
  if (!frame->handle || !frame->bits) {
    DeleteFrame(frame);
    return nullptr;
  }
  return frame;
}

void FramePreparedRelease(FramePrepared* prepared) {
  if (!prepared) return;
  DeleteFrame(prepared->frame);
  prepared->frame = nullptr;
}

DisplayBitmap* FrameBuild(const FrameView* view, Bitmap* bitmap, int owns, FramePrepared* prepared) {
  if (!bitmap || !view) {
    FramePreparedRelease(prepared);
    if (bitmap && owns) DestroyPicture(bitmap);
    return nullptr;
  }
  HDC dc = GetDC(view->window);
  const FrameScreen screen = ScreenOf(dc);
  if (DisplayBitmap* ready = TakePrepared(prepared, *view, screen)) {
    if (dc) ReleaseDC(view->window, dc);
    if (owns) DestroyPicture(bitmap);
    return ready;
  }
  auto* frame = static_cast<DisplayBitmap*>(std::calloc(1, sizeof(DisplayBitmap)));
  if (frame) {
    int areaWidth = 0, areaHeight = 0;
    FrameArea(*view, screen, &areaWidth, &areaHeight);
    const int depth = screen.depth;
    int width = -1, height = -1;
    const int fitted =
        FrameFitSize(bitmap->width, bitmap->height, areaWidth, areaHeight, view->fitWindow, &width, &height);
    // A picture that cannot be shown gets a frame without a section.
    if (DisplayMapCanShow(bitmap)) {
      if (fitted && view->frameMode)
        BuildSmoothed(frame, dc, bitmap, width, height, view->gamma, nullptr);
      else
        BuildConverted(frame, view, depth, bitmap, width, height);
    }
    if (!frame->handle) {
      frame->width = frame->height = 0;
      frame->bits = nullptr;
    }
  }
  if (dc) ReleaseDC(view->window, dc);
  if (owns) DestroyPicture(bitmap);
  return frame;
}
