// ReduceArea: area averaging of grey, palette and direct-colour pictures for
// targets strictly smaller in both directions. Direct-colour and 256-level
// grey rows are read in place; palette and other grey rows are first turned
// into a row of channel values, which is the only extra buffer.
#include "image/image_alloc.h"
#include "image/scale.h"
#include "image/scale_internal.h"

namespace {

// Turns each source row into `channels` values a pixel: palette entries (red
// first for a BITMAP_RGB result, blue first otherwise, alpha opaque) or grey
// levels repeated over the channels.
struct ConvertedRows {
  const Bitmap* source;
  int channels;
  bool blueFirst;
  uint8_t levels[256];
  uint8_t* row;
};

const uint8_t* ConvertRow(void* self, int32_t y) {
  auto* rows = static_cast<ConvertedRows*>(self);
  const Bitmap* source = rows->source;
  const uint8_t* in = source->pixels + static_cast<size_t>(y) * source->bytesPerLine;
  const uint8_t* palette = source->palette;
  uint8_t* out = rows->row;
  for (int32_t x = 0; x < source->width; ++x, out += rows->channels) {
    uint8_t value[4] = {0, 0, 0, 255};
    if (palette != nullptr) {
      uint8_t red = palette[in[x]], green = palette[256 + in[x]], blue = palette[512 + in[x]];
      value[0] = rows->blueFirst ? blue : red;
      value[1] = green;
      value[2] = rows->blueFirst ? red : blue;
    } else {
      value[0] = value[1] = value[2] = rows->levels[in[x]];
    }
    for (int c = 0; c < rows->channels; ++c) out[c] = value[c];
  }
  return rows->row;
}

const uint8_t* SourceRow(void* self, int32_t y) {
  auto* source = static_cast<const Bitmap*>(self);
  return source->pixels + static_cast<size_t>(y) * source->bytesPerLine;
}

bool ReadsInPlace(const Bitmap* source, int channels) {
  if (BitmapIsDirect(source->type)) return source->bytesPerPixel == channels;
  return source->type == BITMAP_GREY && source->palette == nullptr && source->colourCount == 256;
}

uint16_t Reduce(Bitmap* source, Bitmap* result, ScaleProgress progress, void* context) {
  double xr = static_cast<double>(source->width) / result->width;
  double yr = static_cast<double>(source->height) / result->height;
  int channels = result->bytesPerPixel;
  if (ReadsInPlace(source, channels)) {
    AreaRows rows{source->width, source->height, channels, SourceRow, source};
    return AreaReduce(rows, xr, yr, result, progress, context);
  }
  ConvertedRows converted{source, channels, result->type != BITMAP_RGB, {}, nullptr};
  ScaleGreyLevels(source->colourCount, converted.levels);
  converted.row = static_cast<uint8_t*>(ImageAlloc(static_cast<size_t>(source->width) * channels));
  if (converted.row == nullptr) return IMG_NO_MEMORY;
  AreaRows rows{source->width, source->height, channels, ConvertRow, &converted};
  uint16_t code = AreaReduce(rows, xr, yr, result, progress, context);
  ImageRelease(converted.row);
  return code;
}

}  // namespace

uint16_t ReduceArea(Bitmap* source, Bitmap* destination, int32_t width, int32_t height, uint16_t paletteResultType,
                    ScaleProgress progress, void* context) {
  if (width < 1 || height < 1 || !ScaleSourceUsable(source) || source->type == BITMAP_MONO) return IMG_BAD_SIZE;
  if (source->width <= width || source->height <= height) return IMG_BAD_SIZE;
  uint16_t type = source->type == BITMAP_INDEXED ? paletteResultType : source->type;
  if (type == BITMAP_MONO || type == BITMAP_INDEXED) return IMG_BAD_SIZE;
  Bitmap result;
  if (uint16_t code = ScaleCreateResult(&result, type, source, width, height)) return code;
  if (uint16_t code = Reduce(source, &result, progress, context)) {
    BitmapFree(&result);
    return code;
  }
  return ScaleDeliverResult(source, destination, &result);
}
