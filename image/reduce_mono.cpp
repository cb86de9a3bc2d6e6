// Area averaging of 1-bit pictures into 256-level grey. ReduceMono averages
// pixels (255 for a set bit, 0 for a clear one). For reductions of ten or
// more pixels a column, ReduceMonoCoarse averages whole bytes instead, taking
// each byte's value (eight pixels, most significant first) as one sample: far
// less work, and at that ratio the bit order's weighting no longer shows.
// In a row whose width is not a multiple of 8, the unused bits of the last
// byte copy the row's last pixel, so that byte averages like its neighbours.
#include "image/image_alloc.h"
#include "image/scale.h"
#include "image/scale_internal.h"

namespace {

struct MonoRows {
  const Bitmap* source;
  uint8_t* row;
};

const uint8_t* SourceRowOf(const Bitmap* source, int32_t y) {
  return source->pixels + static_cast<size_t>(y) * source->bytesPerLine;
}

const uint8_t* ExpandBits(void* self, int32_t y) {
  auto* rows = static_cast<MonoRows*>(self);
  const uint8_t* in = SourceRowOf(rows->source, y);
  for (int32_t x = 0; x < rows->source->width; ++x) rows->row[x] = BitmapTestBit(in, x) ? 255 : 0;
  return rows->row;
}

const uint8_t* CopyBytes(void* self, int32_t y) {
  auto* rows = static_cast<MonoRows*>(self);
  const Bitmap* source = rows->source;
  const uint8_t* in = SourceRowOf(source, y);
  int32_t last = (source->width - 1) / 8;
  int used = source->width - 8 * last;
  uint8_t fill = BitmapTestBit(in, source->width - 1) ? 255 : 0;
  for (int32_t i = 0; i < last; ++i) rows->row[i] = in[i];
  uint8_t usedBits = static_cast<uint8_t>(0xFF << (8 - used));
  rows->row[last] = static_cast<uint8_t>((in[last] & usedBits) | (fill & ~usedBits));
  for (int32_t i = last + 1; i < source->bytesPerLine; ++i) rows->row[i] = fill;
  return rows->row;
}

bool ReducesBoth(const Bitmap* source, int32_t width, int32_t height) {
  return width >= 1 && height >= 1 && source->width > width && source->height > height;
}

// `columns` samples a row, from `rowAt`, `xr` source samples per result column.
uint16_t ReduceSamples(Bitmap* source, Bitmap* destination, int32_t width, int32_t height, int32_t columns,
                       const uint8_t* (*rowAt)(void*, int32_t)) {
  Bitmap result;
  if (uint16_t code = ScaleCreateResult(&result, BITMAP_GREY, source, width, height)) return code;
  MonoRows rows{source, static_cast<uint8_t*>(ImageAlloc(static_cast<size_t>(columns)))};
  uint16_t code = IMG_NO_MEMORY;
  if (rows.row != nullptr) {
    double xr = static_cast<double>(columns) / width;
    double yr = static_cast<double>(source->height) / height;
    code = AreaReduce(AreaRows{columns, source->height, 1, rowAt, &rows}, xr, yr, &result, nullptr, nullptr);
    ImageRelease(rows.row);
  }
  if (code != IMG_OK) {
    BitmapFree(&result);
    return code;
  }
  return ScaleDeliverResult(source, destination, &result);
}

bool MonoUsable(const Bitmap* source) { return ScaleSourceUsable(source) && source->type == BITMAP_MONO; }

}  // namespace

uint16_t ReduceMono(Bitmap* source, Bitmap* destination, int32_t width, int32_t height) {
  if (!MonoUsable(source) || !ReducesBoth(source, width, height)) return IMG_BAD_SIZE;
  if (static_cast<double>(source->width) / width >= 10) return ReduceMonoCoarse(source, destination, width, height);
  return ReduceSamples(source, destination, width, height, source->width, ExpandBits);
}

uint16_t ReduceMonoCoarse(Bitmap* source, Bitmap* destination, int32_t width, int32_t height) {
  if (!MonoUsable(source) || !ReducesBoth(source, width, height)) return IMG_BAD_SIZE;
  // Bytes are only coarser samples while a result column spans more than one.
  if (source->bytesPerLine <= width)
    return ReduceSamples(source, destination, width, height, source->width, ExpandBits);
  return ReduceSamples(source, destination, width, height, source->bytesPerLine, CopyBytes);
}
