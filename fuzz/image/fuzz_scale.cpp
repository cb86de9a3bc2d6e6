// ScaleBitmap on arbitrary small pictures: the first bytes choose the type,
// both sizes, a palette, the colour count, the row order, the mode and a row
// to cancel at; the rest fills the pixels. Sizes are capped so one input
// stays small, while still reaching large reduction ratios in one direction.
#include <cstdint>
#include <cstring>

#include "image/scale.h"

namespace {

const uint16_t kTypes[] = {BITMAP_MONO, BITMAP_GREY, BITMAP_INDEXED, BITMAP_RGB, BITMAP_BGR,
                           BITMAP_RGBA, BITMAP_BGRA, BITMAP_RGBA1024};

struct Reader {
  const uint8_t* data;
  size_t size, at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int Int(int bound) { return (Byte() | Byte() << 8) % bound; }
};

struct CancelAt {
  int row;
};

int Cancel(int row, int, void* context) { return row == static_cast<CancelAt*>(context)->row; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  uint16_t type = kTypes[in.Byte() % 8];
  int32_t width = 1 + in.Int(2048), height = 1 + in.Int(2048);
  if (int64_t{width} * height > 64 * 1024) height = 1 + (64 * 1024 - 1) / width;
  int32_t targetWidth = 1 + in.Int(256), targetHeight = 1 + in.Int(256);
  uint8_t options = in.Byte();
  int16_t colourCount = static_cast<int16_t>(in.Byte() + 1);
  CancelAt cancel{in.Byte() % 2 ? -1 : in.Byte()};
  static uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 37);

  Bitmap source;
  if (!BitmapCreate(&source, type, 1 + (options >> 4), width, height)) return 0;
  source.alignment = static_cast<uint16_t>(1 + (options >> 6));  // results inherit it as their row alignment
  size_t bytes = static_cast<size_t>(source.bytesPerLine) * height;
  for (size_t i = 0; i < bytes; ++i) source.pixels[i] = in.at < size ? in.Byte() : static_cast<uint8_t>(i);
  if (options & 1) source.palette = palette;
  if (options & 2) source.colourCount = colourCount;
  if (options & 4) source.flags = BITMAP_BOTTOM_UP;
  Bitmap destination{};
  bool inPlace = options & 8;
  uint16_t code = ScaleBitmap(&source, inPlace ? nullptr : &destination, targetWidth, targetHeight,
                              cancel.row >= 0 ? Cancel : nullptr, &cancel);
  if (code == IMG_OK) {
    Bitmap& result = inPlace ? source : destination;
    if (result.width != targetWidth || result.height != targetHeight) __builtin_trap();
    uint8_t sum = 0;
    for (int64_t i = 0; i < int64_t{result.bytesPerLine} * result.height; ++i) sum ^= result.pixels[i];
    __asm__ volatile("" : : "r"(sum));
  } else if (destination.pixels != nullptr) {
    __builtin_trap();
  }
  BitmapFree(&destination);
  BitmapFree(&source);
  return 0;
}
