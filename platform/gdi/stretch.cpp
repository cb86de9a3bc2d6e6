// StretchDIBits: pixel memory described by a BITMAPINFO, scaled from a
// source rectangle to a destination rectangle. Source y counts from the
// first row in memory, which for a bottom-up DIB is the bottom line, so a
// source rectangle (x, y, w, h) of a bottom-up DIB h0 lines high covers the
// top-down rows h0 - y - h .. h0 - y - 1. Destination pixel i samples source
// position (i + 1/2) * sourceSize / destSize: COLORONCOLOR (and the other
// plain modes) take the pixel there, HALFTONE smooths (resample.h). Only
// destination pixels whose samples fall inside the DIB are drawn.
#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "gdi/bitmap.h"
#include "gdi/dc.h"
#include "gdi/resample.h"
#include "process/processors.h"

using namespace vorlix;

namespace {

struct Stretch {
  DeviceContext* dc;
  const Surface* source;
  PixelLayout from, to;
  RECT dest;    // logical destination rectangle
  RECT sourceRect;  // top-down source rectangle (may reach outside the DIB)
};

// The source index that destination offset i of `outputs` samples.
int Sample(int i, int inputs, int outputs) { return int(((2LL * i + 1) * inputs) / (2LL * outputs)); }

// The first destination offset whose sample, after `start`, reaches `bound`
// (samples rise with the offset, so a binary search finds it).
int FirstReaching(int start, int inputs, int outputs, int bound) {
  int a = 0, b = outputs;
  while (a < b) {
    int m = a + (b - a) / 2;
    if (start + Sample(m, inputs, outputs) >= bound) b = m; else a = m + 1;
  }
  return a;
}

// Destination offsets [lo, hi) whose samples land inside [0, limit).
void ValidSpan(int start, int inputs, int outputs, int limit, int* lo, int* hi) {
  *lo = FirstReaching(start, inputs, outputs, 0);
  *hi = FirstReaching(start, inputs, outputs, limit);
}

// Offsets of the whole destination rectangle that may be drawn: inside the
// DIB on both axes, intersected with the clip.
Region DrawableArea(const Stretch& s, int width, int height) {
  int x0, x1, y0, y1;
  ValidSpan(s.sourceRect.left, s.sourceRect.right - s.sourceRect.left, width, s.source->width, &x0, &x1);
  ValidSpan(s.sourceRect.top, s.sourceRect.bottom - s.sourceRect.top, height, s.source->height, &y0, &y1);
  return DcDrawArea(*s.dc, RECT{s.dest.left + x0, s.dest.top + y0, s.dest.left + x1, s.dest.top + y1});
}

void StretchNearest(const Stretch& s, const Region& area) {
  int dw = s.dest.right - s.dest.left, dh = s.dest.bottom - s.dest.top;
  int sw = s.sourceRect.right - s.sourceRect.left, sh = s.sourceRect.bottom - s.sourceRect.top;
  int ox = s.dc->origin.x + s.dest.left, oy = s.dc->origin.y + s.dest.top;  // surface position of offset 0
  Surface& to = *s.dc->surface;
  RowConverter convert;
  MakeRowConverter(s.from, s.to, ConverterChoice::Fastest, &convert);
  const FormatOps& in = OpsOf(s.from.format);
  const FormatOps& out = OpsOf(s.to.format);
  std::vector<uint32_t> picked;
  std::vector<uint32_t> fetched;
  for (const RECT& r : area.rects()) {
    int n = r.right - r.left;
    int firstColumn = s.sourceRect.left + Sample(r.left - ox, sw, dw);
    int lastColumn = s.sourceRect.left + Sample(r.right - 1 - ox, sw, dw);
    // Rows go in the destination's memory order, which streams best.
    bool upward = to.stride < 0;
    for (int k = 0; k < r.bottom - r.top; ++k) {
      int y = upward ? r.bottom - 1 - k : r.top + k;
      const uint8_t* src = s.source->row(s.sourceRect.top + Sample(y - oy, sh, dh));
      if (sw == dw) {  // rows are copied as they are
        convert(src, firstColumn, to.row(y), r.left, n);
        continue;
      }
      fetched.resize(size_t(lastColumn - firstColumn + 1));
      picked.resize(size_t(n));
      in.fetch(src, firstColumn, int(fetched.size()), fetched.data(), s.from.table);
      for (int x = 0; x < n; ++x)
        picked[size_t(x)] = fetched[size_t(s.sourceRect.left + Sample(r.left + x - ox, sw, dw) - firstColumn)];
      out.store(to.row(y), r.left, n, picked.data(), s.to.table);
    }
  }
}

// Output rows y0 .. y1 - 1 of the area (surface coordinates) from their own
// resampler: bands are independent, so several can run at once.
void SmoothBand(const Stretch& s, const Region& area, const ResampleRequest& whole, int left, int oy, int y0,
                int y1) {
  ResampleRequest request = whole;
  request.part.top = y0 - oy;
  request.part.bottom = y1 - oy;
  Resampler resampler(request);
  const FormatOps& out = OpsOf(s.to.format);
  Surface& to = *s.dc->surface;
  for (int y = y0; y < y1; ++y) {
    const uint32_t* row = resampler.row(y - oy);
    for (const RECT& r : area.rects())
      if (y >= r.top && y < r.bottom) out.store(to.row(y), r.left, r.right - r.left, row + (r.left - left), s.to.table);
  }
}

// Enough output for a band to outweigh starting a thread for it.
constexpr long long kPixelsPerBand = 1 << 18;
constexpr unsigned kMostBands = 8;

unsigned BandCount(long long pixels, int rows) {
  static const unsigned cores = ProcessUsableProcessors();
  long long bands = std::min<long long>({pixels / kPixelsPerBand, rows / 16, cores, kMostBands});
  return unsigned(std::max(1LL, bands));
}

void StretchSmooth(const Stretch& s, const Region& area) {
  int ox = s.dc->origin.x + s.dest.left, oy = s.dc->origin.y + s.dest.top;
  RECT b = area.bounds();
  // Only the samples inside the DIB: clip the source, shrink the output to match.
  RECT src = RectIntersection(s.sourceRect, s.source->bounds());
  int dw = s.dest.right - s.dest.left, dh = s.dest.bottom - s.dest.top;
  int sw = s.sourceRect.right - s.sourceRect.left, sh = s.sourceRect.bottom - s.sourceRect.top;
  int x0, x1, y0, y1;
  ValidSpan(s.sourceRect.left, sw, dw, s.source->width, &x0, &x1);
  ValidSpan(s.sourceRect.top, sh, dh, s.source->height, &y0, &y1);
  ResampleRequest request{s.source, s.from, src, x1 - x0, y1 - y0,
                          RECT{b.left - ox - x0, b.top - oy - y0, b.right - ox - x0, b.bottom - oy - y0}};
  const int rows = b.bottom - b.top;
  const unsigned bands = BandCount((long long)(b.right - b.left) * rows, rows);
  const int origin = oy + y0;  // surface row of output row 0
  if (bands == 1) {
    SmoothBand(s, area, request, b.left, origin, b.top, b.bottom);
    return;
  }
  std::vector<std::thread> helpers;
  auto bandTop = [&](unsigned i) { return b.top + int((long long)rows * i / bands); };
  for (unsigned i = 1; i < bands; ++i) {
    try {
      helpers.emplace_back(SmoothBand, std::cref(s), std::cref(area), std::cref(request), b.left, origin, bandTop(i),
                           bandTop(i + 1));
    } catch (...) {  // no thread to be had: this one does the band
      SmoothBand(s, area, request, b.left, origin, bandTop(i), bandTop(i + 1));
    }
  }
  SmoothBand(s, area, request, b.left, origin, bandTop(0), bandTop(1));
  for (std::thread& t : helpers) t.join();
}

}  // namespace

int StretchDIBits(HDC destHandle, int destX, int destY, int destWidth, int destHeight, int sourceX, int sourceY,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
  DeviceContext* dc = DcGet(destHandle);
  if (!dc || !dc->surface || !bits || rop != SRCCOPY) return 0;
  // Mirroring (negative sizes) is not provided.
  if (destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return 0;
  if (!SaneRect(destX, destY, destWidth, destHeight) || !SaneRect(sourceX, sourceY, sourceWidth, sourceHeight))
    return 0;
  ColourTable table;
  DibDescription d;
  d.table = &table;
  if (!DibDescribe(info, usage, &d)) return 0;
  Surface source;
  DibSurface(d, bits, &source);
  Stretch s;
  s.dc = dc;
  s.source = &source;
  FormatOfDepth(d.bitsPerPixel, &s.from.format);
  s.from.table = d.bitsPerPixel <= 8 ? &table : nullptr;
  s.to = DcLayout(*dc);
  s.dest = RECT{destX, destY, destX + destWidth, destY + destHeight};
  int top = d.bottomUp ? d.height - sourceY - sourceHeight : sourceY;
  s.sourceRect = RECT{sourceX, top, sourceX + sourceWidth, top + sourceHeight};
  Region area = DrawableArea(s, destWidth, destHeight);
  if (area.empty()) return sourceHeight;
  bool smooth = dc->stretchMode == HALFTONE && (destWidth != sourceWidth || destHeight != sourceHeight);
  if (smooth)
    StretchSmooth(s, area);
  else
    StretchNearest(s, area);
  DcDrawn(*dc, area);
  return sourceHeight;
}
