// The frame the conversion routines share: clipping the rectangle, walking
// the output rows in the map's row order, and the row copy that repeats an
// output row whose source row was just converted (vertical enlargement).
// Internal to the conversion routines.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "display/display_map.h"

namespace convert_detail {

struct Span {
  int x, y, width, height;
  const int32_t* columns;  // columns + x: entry k is the source offset of output pixel k
  bool contiguous;         // the columns step by exactly one source pixel
};

// Clips to the display size and to the buffer's header size.
inline bool ClipSpan(const DisplayMap* map, int x, int y, int width, int height, Span* span) {
  if (!map->columns || !map->rows || !map->bits || x < 0 || y < 0) return false;
  const BITMAPINFOHEADER& header = map->info.bmiHeader;
  const int64_t w = std::min<int64_t>({int64_t(width), int64_t(map->displayWidth) - x, int64_t(header.biWidth)});
  const int64_t h = std::min<int64_t>({int64_t(height), int64_t(map->displayHeight) - y, int64_t(header.biHeight)});
  if (w < 1 || h < 1) return false;
  span->x = x;
  span->y = y;
  span->width = int(w);
  span->height = int(h);
  span->columns = map->columns + x;
  // Column tables never step back and step either by at most one pixel
  // (enlarging) or by at least one (reducing), so equal end points mean
  // every step is exactly one pixel.
  const int64_t reach = int64_t(span->columns[w - 1]) - span->columns[0];
  span->contiguous = reach == (w - 1) * int64_t(map->sourceBytesPerPixel);
  return true;
}

inline uint8_t* OutputRow(const DisplayMap* map, int k) {
  const ptrdiff_t offset = ptrdiff_t(k) * map->bytesPerLine;
  return map->bottomUp ? map->bits + offset : map->lastLine - offset;
}

// Calls convertRow(out, sourceRow, displayRow) for each output row.
template <bool kRowCopy, typename ConvertRow>
inline void ForEachRow(const DisplayMap* map, const Span& span, ConvertRow convertRow) {
  const uint8_t* lastSource = nullptr;
  const uint8_t* lastOut = nullptr;
  for (int k = 0; k < span.height; ++k) {
    const uint8_t* source = map->rows[span.y + k];
    uint8_t* out = OutputRow(map, k);
    if (kRowCopy && source == lastSource) {
      std::memcpy(out, lastOut, size_t(map->bytesPerLine));
      continue;
    }
    convertRow(out, source, span.y + k);
    lastSource = source;
    lastOut = out;
  }
}

template <bool kGamma>
inline uint8_t Gamma(const uint8_t* table, uint8_t v) {
  if constexpr (kGamma) return table[v];
  return v;
}

}  // namespace convert_detail
