// The routines that dither into the 216-colour cube. A pixel shown at display
// column i and row j takes the threshold cell [j mod 8][i mod 8]; each channel
// takes its upper cube level where the cell says the matrix value there is
// below the channel's fraction, and the three shares add up to the cube index.
// The pattern is anchored at display positions, so tiles meet without a seam.
// No row copy here: the pattern changes from row to row.
#include <bit>
#include <cstring>

#include "display/convert.h"
#include "display/convert_frame.h"
#include "display/dither_tables.h"

using namespace convert_detail;

namespace {

// The entry is read as one word: fraction, lower share, upper share, spare.
// The cell byte (0 or 1) picks the share by shifting the word right by one or
// two bytes, free of branches that photographs would mispredict at every
// edge. Only the low byte of the result is meaningful; the bytes above it
// never carry into it, so the three shares are added whole and the cube
// index (at most 215) is the low byte of the sum.
static_assert(std::endian::native == std::endian::little, "the entry word is read little-endian");

inline uint32_t Share(const DitherChannelEntry& entry, const uint8_t* cell) {
  uint32_t e;
  std::memcpy(&e, &entry, sizeof e);
  return e >> (8 + 8 * unsigned(cell[e & 0xFF]));
}

// Everything the pixel loop reads is held in locals: the output bytes could
// otherwise alias the tables' pointers and force a reload per pixel.
struct CubeLookup {
  const DitherChannelEntry* red;
  const DitherChannelEntry* green;
  const DitherChannelEntry* blue;
  const uint8_t* gamma;

  template <bool kGamma>
  uint8_t index(uint8_t r, uint8_t g, uint8_t b, const uint8_t* cell) const {
    return uint8_t(Share(red[Gamma<kGamma>(gamma, r)], cell) + Share(green[Gamma<kGamma>(gamma, g)], cell) +
                   Share(blue[Gamma<kGamma>(gamma, b)], cell));
  }
};

CubeLookup Lookup(const DisplayMap* map) {
  return CubeLookup{ditherTables.redTable, ditherTables.greenTable, ditherTables.blueTable, map->gammaTable};
}

// Walks one output row: pixel k is at display column x + k. Until the column
// reaches a multiple of 8 the cell is looked up per pixel; then in blocks of
// eight whose cells sit at fixed offsets, so the loop carries no position
// arithmetic.
template <typename Pixel>
inline void DitherRow(int x, int width, const uint8_t (*cells)[64], Pixel pixel) {
  int k = 0;
  for (; k < width && ((x + k) & 7) != 0; ++k) pixel(k, cells[(x + k) & 7]);
  for (; k + 8 <= width; k += 8) {
    pixel(k, cells[0]);
    pixel(k + 1, cells[1]);
    pixel(k + 2, cells[2]);
    pixel(k + 3, cells[3]);
    pixel(k + 4, cells[4]);
    pixel(k + 5, cells[5]);
    pixel(k + 6, cells[6]);
    pixel(k + 7, cells[7]);
  }
  for (; k < width; ++k) pixel(k, cells[(x + k) & 7]);
}

// Direct-colour pixels with red at kRed, green at 1 and blue at kBlue.
template <int kRed, int kBlue, bool kGamma>
void DirectToCube(const DisplayMap* map, const Span& span) {
  const CubeLookup lookup = Lookup(map);
  const int32_t* columns = span.columns;
  const int width = span.width, x = span.x;
  const int step = map->sourceBytesPerPixel;
  const bool contiguous = span.contiguous;
  ForEachRow<false>(map, span, [=](uint8_t* out, const uint8_t* source, int j) {
    const uint8_t(*cells)[64] = ditherTables.thresholds[j & 7];
    if (contiguous) {  // 1:1 rows: the pixels without the column table
      const uint8_t* first = source + columns[0];
      DitherRow(x, width, cells, [=](int k, const uint8_t* cell) {
        const uint8_t* p = first + ptrdiff_t(k) * step;
        out[k] = lookup.index<kGamma>(p[kRed], p[1], p[kBlue], cell);
      });
      return;
    }
    DitherRow(x, width, cells, [=](int k, const uint8_t* cell) {
      const uint8_t* p = source + columns[k];
      out[k] = lookup.index<kGamma>(p[kRed], p[1], p[kBlue], cell);
    });
  });
}

template <bool kGamma>
void IndexToCube(const DisplayMap* map, const Span& span) {
  const CubeLookup lookup = Lookup(map);
  const RGBQUAD* colours = map->sourceColours;
  const int32_t* columns = span.columns;
  const int width = span.width, x = span.x;
  ForEachRow<false>(map, span, [=](uint8_t* out, const uint8_t* source, int j) {
    const uint8_t(*cells)[64] = ditherTables.thresholds[j & 7];
    DitherRow(x, width, cells, [=](int k, const uint8_t* cell) {
      const RGBQUAD& c = colours[source[columns[k]]];
      out[k] = lookup.index<kGamma>(c.rgbRed, c.rgbGreen, c.rgbBlue, cell);
    });
  });
}

// Without the tables (DitherInit not run or failed) nothing can be dithered.
bool ClipDitherSpan(const DisplayMap* map, int x, int y, int width, int height, Span* span) {
  return ditherTables.thresholds && ClipSpan(map, x, y, width, height, span);
}

template <int kRed, int kBlue>
void DirectToCubeClipped(const DisplayMap* map, int x, int y, int width, int height) {
  Span span;
  if (!ClipDitherSpan(map, x, y, width, height, &span)) return;
  if (map->gammaOn)
    DirectToCube<kRed, kBlue, true>(map, span);
  else
    DirectToCube<kRed, kBlue, false>(map, span);
}

}  // namespace

void ConvertRgbToCube(const DisplayMap* map, int x, int y, int width, int height) {
  DirectToCubeClipped<0, 2>(map, x, y, width, height);
}

void ConvertBgrToCube(const DisplayMap* map, int x, int y, int width, int height) {
  DirectToCubeClipped<2, 0>(map, x, y, width, height);
}

void ConvertIndexToCube(const DisplayMap* map, int x, int y, int width, int height) {
  Span span;
  if (!ClipDitherSpan(map, x, y, width, height, &span)) return;
  if (map->gammaOn)
    IndexToCube<true>(map, span);
  else
    IndexToCube<false>(map, span);
}
