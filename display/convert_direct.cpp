// The routines that need no dithering: 24-bit output from direct-colour and
// 8-bit pictures, 8-bit indices and 1-bit rows. Each has a general column
// loop; 1:1 rows without gamma take a straight copy where the bytes allow.
#include <cstring>

#include "display/convert.h"
#include "display/convert_frame.h"

using namespace convert_detail;

namespace {

// Source bytes blue, green, red at kBlue, 1, kRed of each pixel.
template <int kBlue, int kRed, bool kGamma>
void Direct24(const DisplayMap* map, const Span& span) {
  const uint8_t* gamma = map->gammaTable;
  const int width = span.width;
  const int step = map->sourceBytesPerPixel;
  // 1:1 blue, green, red rows are already in the output byte order.
  const bool copyRow = !kGamma && kBlue == 0 && step == 3 && span.contiguous;
  const int32_t* columns = span.columns;
  ForEachRow<true>(map, span, [=](uint8_t* out, const uint8_t* source, int) {
    if (copyRow) {
      std::memcpy(out, source + columns[0], size_t(width) * 3);
      return;
    }
    for (int k = 0; k < width; ++k) {
      const uint8_t* p = source + columns[k];
      out[0] = Gamma<kGamma>(gamma, p[kBlue]);
      out[1] = Gamma<kGamma>(gamma, p[1]);
      out[2] = Gamma<kGamma>(gamma, p[kRed]);
      out += 3;
    }
  });
}

template <int kBlue, int kRed>
void Direct24Clipped(const DisplayMap* map, int x, int y, int width, int height) {
  Span span;
  if (!ClipSpan(map, x, y, width, height, &span)) return;
  if (map->gammaOn)
    Direct24<kBlue, kRed, true>(map, span);
  else
    Direct24<kBlue, kRed, false>(map, span);
}

template <bool kGamma>
void IndexToBgr24(const DisplayMap* map, const Span& span) {
  const uint8_t* gamma = map->gammaTable;
  const RGBQUAD* colours = map->sourceColours;
  const int32_t* columns = span.columns;
  const int width = span.width;
  ForEachRow<false>(map, span, [=](uint8_t* out, const uint8_t* source, int) {
    for (int k = 0; k < width; ++k) {
      const RGBQUAD& c = colours[source[columns[k]]];
      out[0] = Gamma<kGamma>(gamma, c.rgbBlue);
      out[1] = Gamma<kGamma>(gamma, c.rgbGreen);
      out[2] = Gamma<kGamma>(gamma, c.rgbRed);
      out += 3;
    }
  });
}

}  // namespace

void ConvertRgbToBgr24(const DisplayMap* map, int x, int y, int width, int height) {
  Direct24Clipped<2, 0>(map, x, y, width, height);
}

void ConvertBgr24(const DisplayMap* map, int x, int y, int width, int height) {
  Direct24Clipped<0, 2>(map, x, y, width, height);
}

void ConvertIndexToBgr24(const DisplayMap* map, int x, int y, int width, int height) {
  Span span;
  if (!ClipSpan(map, x, y, width, height, &span)) return;
  if (map->gammaOn)
    IndexToBgr24<true>(map, span);
  else
    IndexToBgr24<false>(map, span);
}

void ConvertIndex8(const DisplayMap* map, int x, int y, int width, int height) {
  Span span;
  if (!ClipSpan(map, x, y, width, height, &span)) return;
  const bool copyRow = span.contiguous && map->sourceBytesPerPixel == 1;
  const int32_t* columns = span.columns;
  const int count = span.width;
  ForEachRow<true>(map, span, [=](uint8_t* out, const uint8_t* source, int) {
    if (copyRow) {
      std::memcpy(out, source + columns[0], size_t(count));
      return;
    }
    for (int k = 0; k < count; ++k) out[k] = source[columns[k]];
  });
}

// Source bit b is bit 7 - b mod 8 of byte b / 8; output pixel k likewise.
void ConvertBits1(const DisplayMap* map, int x, int y, int width, int height) {
  Span span;
  if (!ClipSpan(map, x, y, width, height, &span)) return;
  const int32_t* columns = span.columns;
  const int count = span.width;
  const size_t rowBytes = size_t(map->bytesPerLine);
  ForEachRow<true>(map, span, [=](uint8_t* out, const uint8_t* source, int) {
    std::memset(out, 0, rowBytes);
    for (int k = 0; k < count; ++k) {
      const int32_t b = columns[k];
      if ((source[b >> 3] >> (7 - (b & 7))) & 1) out[k >> 3] |= uint8_t(0x80 >> (k & 7));
    }
  });
}

void ConvertNothing(const DisplayMap*, int, int, int, int) {}
