// Snapshots: the top-level windows' surfaces composed bottom to top over a
// black desktop, as RGB pixels and as PNG (libpng). 8-bit surfaces hold
// indices into the system palette and are looked up at snapshot time, so a
// snapshot shows the colours the palette has at that moment.
#include <png.h>

#include <cstdio>

#include "internal/bridge.h"
#include "screen/virtual/virtual_screen.h"

namespace vorlix {

namespace {

uint32_t PixelToRgb(const Surface& s, int x, int y, const PALETTEENTRY* palette) {
  const uint8_t* row = s.row(y);
  switch (s.bitsPerPixel) {
    case 8: {
      const PALETTEENTRY& e = palette[row[x]];
      return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    }
    case 16: {
      uint16_t p = uint16_t(row[2 * x] | (row[2 * x + 1] << 8));
      uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
      return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
    }
    case 24:
      return (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x];
    default:
      return (uint32_t(row[4 * x + 2]) << 16) | (uint32_t(row[4 * x + 1]) << 8) | row[4 * x];
  }
}

}  // namespace

ScreenPixels VirtualScreen::capture() const {
  ScreenPixels out;
  out.width = facts_.width;
  out.height = facts_.height;
  out.rgb.assign(size_t(out.width) * size_t(out.height), 0);
  const PALETTEENTRY* palette = SystemPaletteEntries();
  for (const Window& w : windows_) {
    if (!w.info.visible || !w.surface || !w.surface->top) continue;
    const Surface& s = *w.surface;
    RECT on = RectIntersection(RECT{w.info.rect.left, w.info.rect.top, w.info.rect.left + s.width,
                                    w.info.rect.top + s.height},
                               RECT{0, 0, out.width, out.height});
    for (int y = on.top; y < on.bottom; ++y) {
      uint32_t* to = &out.rgb[size_t(y) * size_t(out.width)];
      // 32-bit rows, the common screen, a word at a time: videos capture every frame.
      if (s.bitsPerPixel == 32) {
        const uint8_t* from = s.row(y - w.info.rect.top) + 4 * (on.left - w.info.rect.left);
        for (int x = on.left; x < on.right; ++x, from += 4)
          to[x] = uint32_t(from[2]) << 16 | uint32_t(from[1]) << 8 | from[0];
        continue;
      }
      for (int x = on.left; x < on.right; ++x) to[x] = PixelToRgb(s, x - w.info.rect.left, y - w.info.rect.top, palette);
    }
  }
  return out;
}

// Writes the pixels as an 8-bit RGB PNG. libpng reports failures by jumping
// back to the setjmp; no object with a destructor lives in this frame.
static bool EncodePng(std::FILE* file, const ScreenPixels& pixels, uint8_t* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(pixels.width), png_uint_32(pixels.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      uint32_t p = pixels.at(x, y);
      row[3 * x] = uint8_t(p >> 16), row[3 * x + 1] = uint8_t(p >> 8), row[3 * x + 2] = uint8_t(p);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool VirtualScreen::writePng(const std::string& path) const {
  ScreenPixels pixels = capture();
  std::vector<uint8_t> row(size_t(pixels.width) * 3);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = EncodePng(file, pixels, row.data());
  bool closed = std::fclose(file) == 0;
  // A half-written file is worse than none.
  if (!ok || !closed) std::remove(path.c_str());
  return ok && closed;
}

}  // namespace vorlix
