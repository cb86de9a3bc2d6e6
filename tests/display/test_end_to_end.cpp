// From a JPEG stream to device pixels at every display depth: a small colour
// and a small grey picture go through JpegLoad, DisplayMapPrepare on a window
// of a virtual screen and the routine it chose, in both row orders, 1:1 and
// enlarged. Every output byte is compared with a value worked out here from
// the decoded samples, and the output DIB is checked to stand upright against
// the colours encoded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "display/convert.h"
#include "expected_pixels.h"
#include "image/jpeg_load.h"
#include "screen_fixture.h"
#include "tests/support/jpeg_fixture.h"

namespace {

constexpr int W = 32, H = 32;

// 16 x 16 blocks, so that chroma subsampling keeps each block's colour.
void Colour(int x, int y, unsigned char* rgb) {
  rgb[0] = (unsigned char)(40 + 160 * (x / 16));
  rgb[1] = (unsigned char)(200 - 150 * (y / 16));
  rgb[2] = (unsigned char)((x / 16 + y / 16) % 2 ? 220 : 30);
}
void Grey(int x, int y, unsigned char* v) { v[0] = (unsigned char)(20 + 100 * (x / 16) + 50 * (y / 16)); }

struct Loaded {
  Bitmap bitmap{};
  explicit Loaded(bool grey, int bottomUp) {
    const int components = grey ? 1 : 3;
    std::vector<uint8_t> samples(size_t(W) * H * components);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) (grey ? Grey : Colour)(x, y, &samples[(size_t(y) * W + x) * components]);
    JpegEncodeOptions best;
    best.quality = 100;
    FILE* file = OpenJpegStream(EncodeJpeg(samples.data(), W, H, components, best));
    EXPECT_NE(file, nullptr);
    if (!file) return;
    EXPECT_EQ(JpegLoad(file, &bitmap, bottomUp), IMG_OK);
    std::fclose(file);
  }
  ~Loaded() { BitmapFree(&bitmap); }
  // Decoded samples of picture line `line` (0 = top), column x.
  const uint8_t* at(int x, int line) const {
    const int memoryRow = (bitmap.flags & BITMAP_BOTTOM_UP) ? bitmap.height - 1 - line : line;
    return bitmap.pixels + memoryRow * bitmap.bytesPerLine + x * bitmap.bytesPerPixel;
  }
};

struct Expected {
  int bytesPerPixel;  // of the output
  uint8_t bytes[3];
};

// The device pixel a decoded sample becomes at display position (i, j).
Expected DevicePixel(const uint8_t* p, bool grey, int depth, int i, int j) {
  if (depth <= 8) {
    const int index = grey ? ExpectedCube(p[0], p[0], p[0], i, j) : ExpectedCube(p[2], p[1], p[0], i, j);
    return {1, {uint8_t(index), 0, 0}};
  }
  if (grey) return {1, {p[0], 0, 0}};
  return {3, {p[0], p[1], p[2]}};
}

class EndToEnd : public ScreenTest, public ::testing::WithParamInterface<int> {};

// Output row k of a prepared map, in the map's row order.
const uint8_t* OutputRow(const DisplayMap& map, int k) {
  return map.bottomUp ? map.bits + k * map.bytesPerLine : map.lastLine - k * map.bytesPerLine;
}

TEST_P(EndToEnd, JpegPicturesBecomeTheExpectedDevicePixels) {
  const int depth = GetParam();
  Open(640, 480, depth);
  for (bool grey : {false, true})
    for (int bottomUp : {0, 1})
      for (int scale : {1, 2}) {
        SCOPED_TRACE(testing::Message() << (grey ? "grey" : "colour") << " bottomUp " << bottomUp << " scale " << scale);
        Loaded picture(grey, bottomUp);
        ASSERT_NE(picture.bitmap.pixels, nullptr);
        ASSERT_EQ(picture.bitmap.type, grey ? BITMAP_GREY : BITMAP_BGR);
        const int dw = W * scale, dh = H * scale;
        DisplayMap map;
        DisplayMapInit(window, &map);
        ASSERT_EQ(DisplayMapSetBuffer(window, &map, dw, dh, 1), 1);
        ASSERT_EQ(DisplayMapPrepare(window, &map, &picture.bitmap, dw, dh, MAP_BUILD_PALETTE), 1);
        map.convert(&map, 0, 0, dw, dh);
        for (int j = 0; j < dh; ++j)
          for (int i = 0; i < dw; ++i) {
            // Display row j shows memory row j / scale of the picture as stored.
            const int memoryRow = j / scale;
            const uint8_t* p = picture.bitmap.pixels + memoryRow * picture.bitmap.bytesPerLine +
                               (i / scale) * picture.bitmap.bytesPerPixel;
            const Expected e = DevicePixel(p, grey, depth, i, j);
            const uint8_t* o = OutputRow(map, j) + i * e.bytesPerPixel;
            for (int b = 0; b < e.bytesPerPixel; ++b) ASSERT_EQ(o[b], e.bytes[b]) << i << "," << j << " byte " << b;
          }
        if (depth <= 8) {
          DisplayMapFree(&map);
          continue;
        }
        // The DIB stands upright: memory row m of the buffer is line dh - 1 - m.
        // Block centres only: the decoder blends chroma across block edges.
        for (int line : {6 * scale, 24 * scale})
          for (int i : {5 * scale, 8 * scale, 26 * scale}) {
            unsigned char intended[3];
            grey ? Grey(i / scale, line / scale, intended) : Colour(i / scale, line / scale, intended);
            const uint8_t* o = map.bits + (dh - 1 - line) * map.bytesPerLine + i * (grey ? 1 : 3);
            if (grey) {
              EXPECT_NEAR(o[0], intended[0], 6) << i << "," << line;
            } else {
              EXPECT_NEAR(o[2], intended[0], 8) << i << "," << line;
              EXPECT_NEAR(o[1], intended[1], 8) << i << "," << line;
              EXPECT_NEAR(o[0], intended[2], 8) << i << "," << line;
            }
          }
        DisplayMapFree(&map);
      }
}

INSTANTIATE_TEST_SUITE_P(Depths, EndToEnd, ::testing::Values(8, 16, 24, 32));

}  // namespace
