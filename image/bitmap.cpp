// Creating, releasing and describing Bitmap records. The layout rules live here
// and nowhere else: every other part of the system reads bytesPerLine and
// bytesPerPixel from the record instead of recomputing them.
#include "image/bitmap.h"

#include "image/image_alloc.h"

int BitmapBytesPerPixel(uint16_t type) {
  switch (type) {
    case BITMAP_MONO:
    case BITMAP_GREY:
    case BITMAP_INDEXED:
      return 1;
    case BITMAP_RGB:
    case BITMAP_BGR:
      return 3;
    default:
      return 4;
  }
}

int64_t BitmapRowBytes(uint16_t type, int alignment, int64_t width) {
  int64_t a = alignment < 1 ? 1 : alignment;
  switch (type) {
    case BITMAP_MONO:
      return (width + 7) / 8;
    case BITMAP_GREY:
    case BITMAP_INDEXED:
      return a * ((width + a - 1) / a);
    case BITMAP_RGB:
    case BITMAP_BGR:
      return a * ((3 * width + a - 1) / a);
    default:
      return 4 * width;
  }
}

uint16_t BitmapCreate(Bitmap* bitmap, uint16_t type, int alignment, int32_t width, int32_t height) {
  *bitmap = Bitmap{};
  bitmap->width = width;
  bitmap->height = height;
  bitmap->type = type;
  bitmap->bytesPerPixel = static_cast<uint16_t>(BitmapBytesPerPixel(type));
  bitmap->bitsPerSample = 8;
  bitmap->samplesPerPixel = bitmap->bytesPerPixel;
  bitmap->alignment = 1;
  bitmap->colourCount = 256;
  int64_t line = BitmapRowBytes(type, alignment, width);
  if (line <= BITMAP_MAX_BYTES) bitmap->bytesPerLine = static_cast<int32_t>(line);
  // A size no buffer of ours can hold is reported like a failed allocation.
  if (width < 1 || height < 1 || line > BITMAP_MAX_BYTES / height) return 0;
  bitmap->pixels = static_cast<uint8_t*>(ImageAlloc(static_cast<size_t>(line * height)));
  return bitmap->pixels != nullptr ? 1 : 0;
}

void BitmapFree(Bitmap* bitmap) {
  ImageRelease(bitmap->pixels);
  bitmap->pixels = nullptr;
}

void BitmapCopyHeader(Bitmap* target, const Bitmap* source) {
  target->flags = source->flags;
  target->xResolution = source->xResolution;
  target->yResolution = source->yResolution;
}

int BitmapTestBit(const uint8_t* row, int32_t index) {
  return (row[index / 8] >> (7 - index % 8)) & 1;
}
