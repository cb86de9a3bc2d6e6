// JpegLoad on arbitrary bytes, read through a stdio stream as the player
// reads its pictures. The decode memory limit is kept small so that headers
// claiming large pictures are refused quickly and libFuzzer's memory limit is
// never reached; the paths taken are the same as under the default limit.
#include <cstdint>
#include <cstdio>

#include "image/jpeg_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  Bitmap bitmap{};
  uint16_t code = JpegLoadLimited(file, &bitmap, static_cast<int>(size & 1), uint64_t{16} << 20);
  if (code == IMG_OK) {
    // Touch every row: a buffer smaller than the record says shows up here.
    uint8_t sum = 0;
    for (int32_t y = 0; y < bitmap.height; ++y) sum ^= bitmap.pixels[int64_t{y} * bitmap.bytesPerLine + bitmap.bytesPerLine - 1];
    __asm__ volatile("" : : "r"(sum));
  } else if (code != IMG_BAD_STREAM && code != IMG_DECODE_ERROR && code != IMG_NO_MEMORY) {
    __builtin_trap();
  }
  if (code != IMG_OK && bitmap.pixels != nullptr) __builtin_trap();  // a failure keeps no pixels
  BitmapFree(&bitmap);
  std::fclose(file);
  return 0;
}
