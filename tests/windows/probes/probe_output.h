// What a probe writes: one record a line, so the same program built against
// Windows and against our platform gives two files a test can hold side by
// side. "value NAME N..." for numbers, "pixels NAME W H HEX" for a 24-bit
// picture (RRGGBB, rows from the top), "message NAME..." for a step of a
// recorded message sequence.
#pragma once

#include <cstdio>
#include <initializer_list>

#include "windows.h"

namespace probe {

inline FILE*& Out() {
  static FILE* out = stdout;
  return out;
}

inline void Value(const char* name, std::initializer_list<long> values) {
  std::fprintf(Out(), "value %s", name);
  for (long v : values) std::fprintf(Out(), " %ld", v);
  std::fprintf(Out(), "\n");
}

// A 24-bit bottom-up DIB section of `width` x `height`, its pixels in `bits`.
inline HBITMAP Section24(int width, int height, unsigned char** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* memory = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  *bits = static_cast<unsigned char*>(memory);
  return bitmap;
}

inline int RowBytes24(int width) { return (width * 3 + 3) / 4 * 4; }

inline void Pixels(const char* name, const unsigned char* bits, int width, int height) {
  GdiFlush();
  std::fprintf(Out(), "pixels %s %d %d ", name, width, height);
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = bits + size_t(y) * RowBytes24(width) + 3 * x;
      std::fprintf(Out(), "%02X%02X%02X", p[2], p[1], p[0]);
    }
  std::fprintf(Out(), "\n");
}

}  // namespace probe
