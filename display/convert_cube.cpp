// The routines that dither into the 216-colour cube. A pixel shown at display
// column i and row j takes the threshold cell [j mod 8][i mod 8]; each channel
// takes its upper cube level where the cell says the matrix value there is
// below the channel's fraction, and the three shares add up to the cube index.
// The pattern is anchored at display positions, so tiles meet without a seam.
// No row copy here: the pattern changes from row to row.

#include "display/convert.h"
#include "display/convert_frame.h"
#include "display/dither_tables.h"

using namespace convert_detail;

namespace {

// What the pixel loop reads, held in locals: the output bytes could otherwise
// alias the tables' pointers and force a reload per pixel. `cell` is the
// position's three share tables (red, green, blue), resolved from the
// threshold cell and the channel entries when the tables were built, so the
// three shares add up to the cube index (at most 215).
struct CubeLookup {
  const uint8_t* gamma;

  template <bool kGamma>
  uint8_t index(uint8_t r, uint8_t g, uint8_t b, const uint8_t (*cell)[256]) const {
    return uint8_t(cell[0][Gamma<kGamma>(gamma, r)] + cell[1][Gamma<kGamma>(gamma, g)] +
                   cell[2][Gamma<kGamma>(gamma, b)]);
  }
};

CubeLookup Lookup(const DisplayMap* map) { return CubeLookup{map->gammaTable}; }

using CellShares = const uint8_t (*)[3][256];

// Walks one output row: pixel k is at display column x + k. Until the column
// reaches a multiple of 8 the cell is looked up per pixel; then in blocks of
// eight whose cells sit at fixed offsets, so the loop carries no position
// arithmetic.
template <typename Pixel>
inline void DitherRow(int x, int width, CellShares cells, Pixel pixel) {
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
    CellShares cells = ditherTables.shares[j & 7];
    if (contiguous) {  // 1:1 rows: the pixels without the column table
      const uint8_t* first = source + columns[0];
      DitherRow(x, width, cells, [=](int k, const uint8_t (*cell)[256]) {
        const uint8_t* p = first + ptrdiff_t(k) * step;
        out[k] = lookup.index<kGamma>(p[kRed], p[1], p[kBlue], cell);
      });
      return;
    }
    DitherRow(x, width, cells, [=](int k, const uint8_t (*cell)[256]) {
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
    CellShares cells = ditherTables.shares[j & 7];
    DitherRow(x, width, cells, [=](int k, const uint8_t (*cell)[256]) {
      const RGBQUAD& c = colours[source[columns[k]]];
      out[k] = lookup.index<kGamma>(c.rgbRed, c.rgbGreen, c.rgbBlue, cell);
    });
  });
}

// Without the tables (DitherInit not run or failed) nothing can be dithered.
bool ClipDitherSpan(const DisplayMap* map, int x, int y, int width, int height, Span* span) {
  return ditherTables.shares && ClipSpan(map, x, y, width, height, span);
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
