// Prepares a display map for an arbitrary small picture (any type code, pixel
// step, row length, colour count, palette and row order) at an arbitrary
// display size, depth, buffer size and gamma, then runs the chosen routine
// over arbitrary rectangles. The pixel block is exactly bytesPerLine x height
// bytes, so any read past a row or write past the buffer is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/display_map.h"
#include "display/dither_tables.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  uint8_t byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
  int range(int low, int high) { return low + byte() % (high - low + 1); }
};

const uint16_t kTypes[] = {BITMAP_MONO, BITMAP_GREY,  BITMAP_INDEXED, BITMAP_RGB,      BITMAP_RGBA, BITMAP_BGR,
                           BITMAP_RGBA128, BITMAP_BGRA, BITMAP_RGBA512, BITMAP_RGBA1024, 0, 8, 3, 0x7FF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool tables = DitherTablesBuild(6, 6, 6) == 1;
  (void)tables;
  Reader in{data, size};
  Bitmap bitmap{};
  bitmap.type = kTypes[in.byte() % (sizeof kTypes / sizeof kTypes[0])];
  bitmap.width = in.range(-1, 40);
  bitmap.height = in.range(-1, 40);
  bitmap.bytesPerPixel = uint16_t(in.range(0, 5));
  bitmap.bytesPerLine = in.range(-2, 200);
  bitmap.colourCount = int16_t(in.range(-2, 300) - 2);
  const uint8_t options = in.byte();
  bitmap.flags = (options & 1) ? BITMAP_BOTTOM_UP : 0;
  const int depths[] = {1, 4, 8, 16, 24, 32};
  const int depth = depths[(options >> 1) % 6];
  const int dw = in.range(-1, 90), dh = in.range(-1, 90);
  const int bufferWidth = in.range(0, 64), bufferHeight = in.range(0, 64);
  const double gammas[] = {1.0, 0.5, 2.2, 0.0, 1.005, 3.0};
  std::vector<uint8_t> palette(768);
  if (options & 0x10) {
    for (uint8_t& b : palette) b = in.byte();
    bitmap.palette = palette.data();
  }
  const size_t pixelBytes = bitmap.bytesPerLine > 0 && bitmap.height > 0 ? size_t(bitmap.bytesPerLine) * bitmap.height : 0;
  std::vector<uint8_t> pixels(pixelBytes);
  for (uint8_t& b : pixels) b = in.byte();
  bitmap.pixels = pixels.empty() ? nullptr : pixels.data();

  DisplayMap map{};
  DisplayMapSetBufferAtDepth(&map, bufferWidth, bufferHeight, 1, depth);
  DisplayMapSetGamma(&map, gammas[(options >> 5) % 6]);
  PALETTEENTRY entries[256] = {};
  int own = 0;
  DisplayMapBuild(&map, &bitmap, dw, dh, MAP_BUILD_PALETTE, depth, entries, &own);
  for (int r = 0; r < 3; ++r) {
    const int x = in.range(-2, 90), y = in.range(-2, 90), w = in.range(-2, 120), h = in.range(-2, 120);
    map.convert(&map, x, y, w, h);
  }
  // A second preparation keeping the colours, at another size.
  DisplayMapBuild(&map, &bitmap, in.range(1, 70), in.range(1, 70), 0, depth, entries, &own);
  map.convert(&map, 0, 0, 64, 64);
  DisplayMapReleaseMemory(&map);
  return 0;
}
