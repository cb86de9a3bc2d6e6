// Small surfaces and DIB sections for the drawing tests, colour reading in
// any format, and image comparison that saves both images as PNG when they
// differ.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/bridge.h"
#include "internal/gdi_bridge.h"
#include "windows.h"

namespace gdi_test {

// A window-like surface at a given depth with a DC on it (8 bits: the
// system palette device).
struct ScreenSurface {
  ScreenSurface(int width, int height, int bitsPerPixel, HWND window = nullptr);
  ~ScreenSurface();
  vorlix::Surface surface;
  HDC dc = nullptr;
};

// A DIB section of the given depth selected into a memory DC.
struct DibDc {
  DibDc(int width, int height, int bitsPerPixel, bool bottomUp = true, const std::vector<COLORREF>& colours = {});
  ~DibDc();
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint8_t* bits = nullptr;
  int width, height, bitsPerPixel;
  bool bottomUp;
  size_t rowBytes;
  uint8_t* row(int y) const { return bits + (bottomUp ? height - 1 - y : y) * rowBytes; }
};

// A BITMAPINFO with room for a full colour table.
struct Info {
  Info(int width, int height, int bitsPerPixel, const std::vector<COLORREF>& colours = {});
  BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(storage.data()); }
  std::vector<uint8_t> storage;
};

// Colours (COLORREF) of every pixel a DC shows, row by row.
struct Image {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  COLORREF& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
Image Capture(HDC dc, int width, int height);
Image Blank(int width, int height, COLORREF colour);

// Equal images, or a failure that names both PNG files written for it.
::testing::AssertionResult SameImage(const Image& expected, const Image& actual, const std::string& name,
                                     int tolerance = 0);
bool WritePng(const Image& image, const std::string& path);

void FillDc(HDC dc, const RECT& r, COLORREF colour);

// A palette of all 216 cube colours (level * 51), with the given flags.
HPALETTE CubePalette(BYTE flags);
COLORREF CubeColour(int index);

}  // namespace gdi_test
