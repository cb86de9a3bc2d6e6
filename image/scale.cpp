// ScaleBitmap picks the resampling path for a source and a target size, and
// the result record's life is common to all paths: created with the source's
// alignment, given the source's colour count, key index, row order and
// resolutions, and written to the destination or over the source at the end.
#include "image/scale.h"

#include "image/scale_internal.h"

bool ScaleSourceUsable(const Bitmap* source) {
  if (source->pixels == nullptr || source->width < 1 || source->height < 1) return false;
  if (source->bytesPerPixel != BitmapBytesPerPixel(source->type)) return false;
  if (source->bytesPerLine < BitmapRowBytes(source->type, 1, source->width)) return false;
  return int64_t{source->bytesPerLine} * source->height <= BITMAP_MAX_BYTES;
}

void ScaleGreyLevels(int16_t colourCount, uint8_t levels[256]) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    // Fewer than two levels has no scale; the bytes are taken as they are.
    unsigned value = colourCount >= 2 ? byte * 255 / static_cast<unsigned>(colourCount - 1) : byte;
    levels[byte] = static_cast<uint8_t>(value > 255 ? 255 : value);
  }
}

uint16_t ScaleCreateResult(Bitmap* result, uint16_t type, const Bitmap* source, int32_t width, int32_t height) {
  if (!BitmapCreate(result, type, source->alignment, width, height)) return IMG_NO_MEMORY;
  result->colourCount = source->colourCount;
  result->keyIndex = source->keyIndex;
  BitmapCopyHeader(result, source);
  return IMG_OK;
}

uint16_t ScaleDeliverResult(Bitmap* source, Bitmap* destination, Bitmap* result) {
  if (result->type == BITMAP_GREY) result->colourCount = 256;
  // A destination that is the source itself is in-place mode; writing over it
  // without releasing its pixels would lose them.
  if (destination != nullptr && destination != source) {
    *destination = *result;
  } else {
    BitmapFree(source);
    *source = *result;
  }
  return IMG_OK;
}

uint16_t ScaleBitmap(Bitmap* source, Bitmap* destination, int32_t width, int32_t height, ScaleProgress progress,
                     void* context) {
  if (width < 1 || height < 1 || !ScaleSourceUsable(source)) return IMG_BAD_SIZE;
  if (source->type == BITMAP_MONO) return ReduceMono(source, destination, width, height);
  if (source->height > height && source->width > width)
    return ReduceArea(source, destination, width, height, BITMAP_RGB, progress, context);
  return ScaleBilinear(source, destination, width, height, progress, context);
}
