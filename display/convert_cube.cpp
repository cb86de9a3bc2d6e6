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

inline uint8_t Share(const DitherChannelEntry& e, const uint8_t* cell) { return cell[e.fraction] ? e.upper : e.lower; }

inline uint8_t CubeIndex(uint8_t red, uint8_t green, uint8_t blue, const uint8_t* cell) {
  return uint8_t(Share(ditherTables.redTable[red], cell) + Share(ditherTables.greenTable[green], cell) +
                 Share(ditherTables.blueTable[blue], cell));
}

// Direct-colour pixels with red at kRed, green at 1 and blue at kBlue.
template <int kRed, int kBlue, bool kGamma>
void DirectToCube(const DisplayMap* map, const Span& span) {
  const uint8_t* gamma = map->gammaTable;
  ForEachRow<false>(map, span, [&](uint8_t* out, const uint8_t* source, int j) {
    const uint8_t(*cells)[64] = ditherTables.thresholds[j & 7];
    for (int k = 0; k < span.width; ++k) {
      const uint8_t* p = source + span.columns[k];
      const uint8_t* cell = cells[(span.x + k) & 7];
      out[k] = CubeIndex(Gamma<kGamma>(gamma, p[kRed]), Gamma<kGamma>(gamma, p[1]), Gamma<kGamma>(gamma, p[kBlue]), cell);
    }
  });
}

template <bool kGamma>
void IndexToCube(const DisplayMap* map, const Span& span) {
  const uint8_t* gamma = map->gammaTable;
  const RGBQUAD* colours = map->sourceColours;
  ForEachRow<false>(map, span, [&](uint8_t* out, const uint8_t* source, int j) {
    const uint8_t(*cells)[64] = ditherTables.thresholds[j & 7];
    for (int k = 0; k < span.width; ++k) {
      const RGBQUAD& c = colours[source[span.columns[k]]];
      const uint8_t* cell = cells[(span.x + k) & 7];
      out[k] = CubeIndex(Gamma<kGamma>(gamma, c.rgbRed), Gamma<kGamma>(gamma, c.rgbGreen),
                         Gamma<kGamma>(gamma, c.rgbBlue), cell);
    }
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
