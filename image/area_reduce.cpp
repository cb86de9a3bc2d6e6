// The area reduction behind ReduceArea and the 1-bit paths: every result pixel
// is the average of the source area it covers, weighed in units of 1/1024.
//
// The column map gives, for each source column, -1 when the column lies
// wholly inside the current result column, or f, the part (in 1/1024) that
// lies beyond the boundary and so belongs to the next result column. Rows are
// split the same way as they stream past: two accumulator rows, the current
// and the next result row, take each source row's contributions, and a source
// row that holds a row boundary completes the current result row, which is
// then divided by D = xr x yr x 1024 and written. The working memory is the
// map and the two accumulator rows, so it grows with the widths only.
//
// A result pixel sums up to 255 x 1024 x (xr + 1) x (yr + 1). While that
// stays below 2^32 the accumulators are 32-bit, as fast as the arithmetic
// gets; past it (ratios with xr x yr above about 16 000) they are 64-bit, so
// huge reductions stay correct and the common case pays nothing.
#include <algorithm>
#include <cstring>

#include "image/image_alloc.h"
#include "image/scale_internal.h"

namespace {

constexpr uint32_t UNIT = 1024;

// One entry per source column; at most `width` boundaries, so the column
// cursor never passes the accumulator rows' spare columns.
void BuildColumnMap(int32_t* map, int32_t columns, double xr, int32_t width) {
  double t = xr - 1;
  int32_t boundaries = 0;
  for (int32_t i = 0; i < columns; ++i) {
    if (i < t || boundaries == width) {
      map[i] = -1;
    } else {
      map[i] = std::min<int32_t>(UNIT - 1, static_cast<int32_t>((i - t) * UNIT));
      t += xr;
      ++boundaries;
    }
  }
}

template <int C, typename Acc>
void WriteColumn(const Acc* sums, uint8_t* out, Acc divisor) {
  for (int c = 0; c < C; ++c) out[c] = static_cast<uint8_t>(std::min<Acc>(sums[c] / divisor, 255));
}

// A source row inside the current result row.
template <int C, typename Acc>
void AddInnerRow(const uint8_t* v, const int32_t* map, int32_t columns, Acc* current) {
  for (int32_t i = 0; i < columns; ++i, v += C) {
    int32_t f = map[i];
    if (f < 0) {
      for (int c = 0; c < C; ++c) current[c] += uint32_t{v[c]} * UNIT;
    } else {
      uint32_t keep = UNIT - f;
      for (int c = 0; c < C; ++c) {
        current[c] += keep * v[c];
        current[C + c] += static_cast<uint32_t>(f) * v[c];
      }
      current += C;
    }
  }
}

// A source row holding a row boundary: fy of it belongs to the next result
// row. Each result column completed here is written to `out` (none once all
// result rows are written).
template <int C, typename Acc>
void AddBoundaryRow(const uint8_t* v, const int32_t* map, int32_t columns, uint32_t fy, Acc* current, Acc* next,
                    Acc divisor, uint8_t* out, int32_t width) {
  uint32_t keepY = UNIT - fy;
  int32_t k = 0;
  for (int32_t i = 0; i < columns; ++i, v += C) {
    int32_t f = map[i];
    Acc* cur = current + k * C;
    Acc* nxt = next + k * C;
    if (f < 0) {
      for (int c = 0; c < C; ++c) {
        cur[c] += keepY * v[c];
        nxt[c] += fy * v[c];
      }
      continue;
    }
    uint32_t keepX = UNIT - f, part = static_cast<uint32_t>(f);
    for (int c = 0; c < C; ++c) {
      cur[c] += (keepX * keepY * v[c]) >> 10;
      nxt[c] += (keepX * fy * v[c]) >> 10;
      cur[C + c] += (keepY * part * v[c]) >> 10;
      nxt[C + c] = (part * fy * v[c]) >> 10;  // starts that column of the next row
    }
    if (out != nullptr) WriteColumn<C>(cur, out + k * C, divisor);
    ++k;
  }
  if (out != nullptr && k < width) WriteColumn<C>(current + k * C, out + k * C, divisor);
}

struct AreaPlan {
  const AreaRows* rows;
  double xr, yr;
  const int32_t* map;
  Bitmap* result;
  ScaleProgress progress;
  void* context;
};

uint8_t* ResultRow(const Bitmap* result, int32_t r) {
  return result->pixels + static_cast<size_t>(r) * result->bytesPerLine;
}

template <int C, typename Acc>
uint16_t RunArea(const AreaPlan& plan, Acc* current, Acc* next) {
  const AreaRows& rows = *plan.rows;
  Bitmap* result = plan.result;
  Acc divisor = static_cast<Acc>(plan.xr * plan.yr * UNIT);
  double ty = plan.yr - 1;
  int32_t written = 0;
  for (int32_t y = 0; y < rows.rows; ++y) {
    if (plan.progress != nullptr && plan.progress(y, rows.rows, plan.context) != 0) return IMG_CANCELLED;
    const uint8_t* v = rows.rowAt(rows.self, y);
    if (y < ty) {
      AddInnerRow<C>(v, plan.map, rows.columns, current);
      continue;
    }
    uint32_t fy = std::min<uint32_t>(UNIT - 1, static_cast<uint32_t>((y - ty) * UNIT));
    uint8_t* out = written < result->height ? ResultRow(result, written) : nullptr;
    AddBoundaryRow<C>(v, plan.map, rows.columns, fy, current, next, divisor, out, result->width);
    ++written;
    std::swap(current, next);
    std::fill(next, next + C, Acc{0});  // column 0 of a row is only ever added to
    ty += plan.yr;
  }
  // Rounding can leave the last boundary just past the last row; whatever rows
  // are left take the sums gathered so far.
  for (; written < result->height; ++written) {
    uint8_t* out = ResultRow(result, written);
    for (int32_t k = 0; k < result->width; ++k) WriteColumn<C>(current + k * C, out + k * C, divisor);
  }
  return IMG_OK;
}

template <int C, typename Acc>
uint16_t RunWithAccumulators(const AreaPlan& plan) {
  size_t values = (static_cast<size_t>(plan.result->width) + 10) * 4;
  Acc* sums = static_cast<Acc*>(ImageAlloc(2 * values * sizeof(Acc)));
  if (sums == nullptr) return IMG_NO_MEMORY;
  std::fill(sums, sums + 2 * values, Acc{0});
  uint16_t code = RunArea<C, Acc>(plan, sums, sums + values);
  ImageRelease(sums);
  return code;
}

template <int C>
uint16_t RunChannels(const AreaPlan& plan) {
  bool wide = 255.0 * UNIT * (plan.xr + 1) * (plan.yr + 1) >= 4294967295.0;
  return wide ? RunWithAccumulators<C, uint64_t>(plan) : RunWithAccumulators<C, uint32_t>(plan);
}

}  // namespace

uint16_t AreaReduce(const AreaRows& rows, double xr, double yr, Bitmap* result, ScaleProgress progress,
                    void* context) {
  int32_t* map = static_cast<int32_t*>(ImageAlloc(sizeof(int32_t) * static_cast<size_t>(rows.columns)));
  if (map == nullptr) return IMG_NO_MEMORY;
  BuildColumnMap(map, rows.columns, xr, result->width);
  AreaPlan plan{&rows, xr, yr, map, result, progress, context};
  uint16_t code = rows.channels == 1   ? RunChannels<1>(plan)
                  : rows.channels == 3 ? RunChannels<3>(plan)
                                       : RunChannels<4>(plan);
  ImageRelease(map);
  return code;
}
