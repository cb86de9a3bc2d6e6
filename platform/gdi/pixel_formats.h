// One table of pixel routines per format: 1-bit and 8-bit indexed, 16-bit
// 5-6-5, 24-bit B, G, R and 32-bit B, G, R, x. Each format can fetch a run
// of pixels as colours, store colours as pixels, fill a run with one pixel
// value and encode a colour. Row conversion between two formats has one
// general routine (fetch, then store) and named fast paths for the pairs
// that drawing meets most; both stay callable so a test can hold them equal.
#pragma once

#include <cstdint>

#include "gdi/nearest_colour.h"

namespace vorlix {

enum class PixelFormat : uint8_t { Bits1, Index8, Rgb565, Bgr24, Bgrx32 };
constexpr int kPixelFormatCount = 5;

// Returns false for depths GDI does not draw.
bool FormatOfDepth(int bitsPerPixel, PixelFormat* format);

// The colours behind indexed pixel values: a DIB's colour table or the
// system palette. Colours are 0x00RRGGBB; values past `count` show black.
struct ColourTable {
  uint32_t colours[256] = {};
  int count = 0;
  NearestColour nearest;  // kept in step with `colours` by `update`
  void update();
};

// A format plus, for 1 and 8 bits, the colours of its values.
struct PixelLayout {
  PixelFormat format = PixelFormat::Bgrx32;
  const ColourTable* table = nullptr;
};

struct FormatOps {
  const char* name;
  // Colours of pixels x .. x + n - 1 of a row.
  void (*fetch)(const uint8_t* row, int x, int n, uint32_t* out, const ColourTable* table);
  // Pixels x .. x + n - 1 of a row from colours (indexed: the nearest entry).
  void (*store)(uint8_t* row, int x, int n, const uint32_t* in, const ColourTable* table);
  // Pixels x .. x + n - 1 set to one pixel value (as `encode` gives it).
  void (*fill)(uint8_t* row, int x, int n, uint32_t pixel);
  uint32_t (*encode)(uint32_t colour, const ColourTable* table);
};
const FormatOps& OpsOf(PixelFormat format);

// Copies runs of pixels from one layout to another, pixels unchanged when
// the layouts agree (same format and, for indexed ones, the same colours).
struct RowConverter {
  using Run = void (*)(const RowConverter& c, const uint8_t* from, int fromX, uint8_t* to, int toX, int n);
  Run run = nullptr;
  const char* name = "";
  PixelLayout from, to;
  uint32_t lut[256] = {};  // indexed sources: the destination pixel for each value
  void operator()(const uint8_t* src, int srcX, uint8_t* dst, int dstX, int n) const {
    run(*this, src, srcX, dst, dstX, n);
  }
};
// Fastest: every fast path the processor runs. UpToAvx2 leaves out those
// that need AVX-512, Portable all that need particular instructions, so a
// test can hold each kind against the general routine.
enum class ConverterChoice { Fastest, UpToAvx2, Portable, General };
void MakeRowConverter(PixelLayout from, PixelLayout to, ConverterChoice choice, RowConverter* out);

bool SameColours(const PixelLayout& a, const PixelLayout& b);

// 0x00RRGGBB from a COLORREF (0x00BBGGRR) and back.
inline uint32_t ColourFromRef(uint32_t ref) {
  return ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
}
inline uint32_t RefFromColour(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace vorlix
