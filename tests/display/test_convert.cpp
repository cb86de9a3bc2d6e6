// The conversion routines: pixel steps with and without gamma, the row copy
// of vertical enlargement, 1-bit rows from an odd column, the two row orders,
// dithering into the cube anchored at display positions, and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "expected_pixels.h"
#include "map_fixture.h"
#include "test_picture.h"

namespace {

// Adding a half before the cut to int rounds to the nearest value: at gamma 0.5, 128 comes to
// about 64.25 and gives 64.
int GammaOf(int v, double gamma) { return int(std::pow(v / 255.0, 1.0 / gamma) * 255.0 + 0.5); }

// A 2 x 1 picture shown at 4 x 2 takes both display rows from picture row 0, so the second can be
// made by copying the finished first. The filler bytes show whether that happened.
TEST(Convert, EnlargedRowIsCopiedNotConvertedAgain) {
  TestPicture picture(BITMAP_BGR, 2, 1);
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  std::copy(bytes, bytes + 6, picture.row(0));
  TestMap t(8, 2, 24);
  ASSERT_EQ(t.prepare(picture.bitmap, 4, 2, 24), 1);
  EXPECT_EQ(t.map.convert, ConvertBgr24);
  // Columns are byte offsets, not pixel numbers: display column 2 takes pixel 2 * 2 / 4 = 1, which
  // starts at byte 3.
  const int32_t columns[4] = {0, 0, 3, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.map.columns[i], columns[i]);
  EXPECT_EQ(t.map.rows[0], picture.row(0));
  EXPECT_EQ(t.map.rows[1], picture.row(0));
  // Bytes past the rectangle tell a copied row (they come along) from a converted one.
  std::fill(t.map.bits, t.map.bits + 24, 0x55);
  // The picture runs top row first, so output row 0 lies in the later memory row, the one filled
  // with 0xAA, and output row 1 in the earlier one.
  std::fill(t.map.bits + 24, t.map.bits + 48, 0xAA);
  t.convert(0, 0, 4, 2);
  const uint8_t expected[12] = {1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6};
  for (int k = 0; k < 2; ++k)
    for (int b = 0; b < 12; ++b) EXPECT_EQ(t.out(k)[b], expected[b]) << k << "," << b;
  EXPECT_EQ(t.out(0)[12], 0xAA);
  EXPECT_EQ(t.out(1)[23], 0xAA);  // came with the copy of row 0
}

// A gamma of 1.0 means that the channel values have to pass through unchanged.
struct DirectCase {
  uint16_t type;
  double gamma;
};

TEST(Convert, DirectColourTo24BitAtOneToOneAndScaled) {
  const DirectCase cases[] = {{BITMAP_BGR, 1.0}, {BITMAP_BGR, 0.5},  {BITMAP_BGRA, 1.0}, {BITMAP_RGB, 1.0},
                              {BITMAP_RGB, 2.2}, {BITMAP_RGBA, 1.0}, {BITMAP_RGBA1024, 0.7}};
  std::mt19937 random(7);
  for (const DirectCase& c : cases) {
    for (int scale : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "type " << c.type << " gamma " << c.gamma << " scale " << scale);
      TestPicture picture(c.type, 13, 5);
      for (uint8_t& b : picture.pixels) b = uint8_t(random());
      TestMap t(32, 16, 24);
      DisplayMapSetGamma(&t.map, c.gamma);
      ASSERT_EQ(t.prepare(picture.bitmap, 13 * scale, 5 * scale, 24), 1);
      t.convert(0, 0, 13 * scale, 5 * scale);
      const bool bgr = c.type == BITMAP_BGR || c.type == BITMAP_BGRA;
      for (int j = 0; j < 5 * scale; ++j)
        for (int i = 0; i < 13 * scale; ++i) {
          // Integer division undoes the enlargement: at scale 2, display pixel (5, 3) comes from
          // source pixel (2, 1).
          const uint8_t* p = picture.pixel(i / scale, j / scale);
          const int blue = bgr ? p[0] : p[2], green = p[1], red = bgr ? p[2] : p[0];
          const uint8_t* o = t.out(j) + 3 * i;
          const bool on = c.gamma != 1.0;
          ASSERT_EQ(o[0], on ? GammaOf(blue, c.gamma) : blue) << i << "," << j;
          ASSERT_EQ(o[1], on ? GammaOf(green, c.gamma) : green) << i << "," << j;
          ASSERT_EQ(o[2], on ? GammaOf(red, c.gamma) : red) << i << "," << j;
        }
    }
  }
}

// ConvertIndex8 passes the indices on and leaves the colours to the DIB's colour table, so 2, 0, 1
// comes out as it went in. ConvertIndexToBgr24 looks the colours up itself.
TEST(Convert, IndexedPicturesThroughTheirColours) {
  TestPicture picture(BITMAP_INDEXED, 3, 1);
  picture.attachPalette(3);
  picture.setColour(0, 10, 20, 30);
  picture.setColour(1, 200, 100, 0);
  picture.setColour(2, 255, 255, 255);
  const uint8_t indices[3] = {2, 0, 1};
  std::copy(indices, indices + 3, picture.row(0));
  TestMap t(8, 1, 24);
  ASSERT_EQ(t.prepare(picture.bitmap, 3, 1, 24), 1);
  ASSERT_EQ(t.map.convert, ConvertIndex8);
  t.convert(0, 0, 3, 1);
  EXPECT_EQ(t.out(0)[0], 2);
  EXPECT_EQ(t.out(0)[1], 0);
  EXPECT_EQ(t.out(0)[2], 1);
  // The device-bitmap builder's 24-bit way for 8-bit pictures.
  TestMap wide(8, 1, 24);
  ASSERT_EQ(wide.prepare(picture.bitmap, 3, 1, 24), 1);
  // Preparation laid the row out at one byte a pixel, so it is widened here, after prepare, to 8 *
  // 3 = 24 bytes. With a single row, the last line is also the first.
  wide.map.bytesPerLine = 24;
  wide.map.lastLine = wide.map.bits;
  ConvertIndexToBgr24(&wide.map, 0, 0, 3, 1);
  const uint8_t expected[9] = {255, 255, 255, 30, 20, 10, 0, 100, 200};
  for (int b = 0; b < 9; ++b) EXPECT_EQ(wide.map.bits[b], expected[b]) << b;
}

TEST(Convert, Bits1FromDisplayColumnThree) {
  TestPicture picture(BITMAP_MONO, 16, 1);
  picture.row(0)[0] = 0x15;  // columns 3, 5, 7 set
  picture.row(0)[1] = 0x81;  // columns 8, 15
  TestMap t(16, 1, 24);
  ASSERT_EQ(t.prepare(picture.bitmap, 16, 1, 24), 1);
  ASSERT_EQ(t.map.convert, ConvertBits1);
  // A row of 16 one-bit pixels is padded to 4 bytes. Starting from all ones makes a bit that was
  // not cleared show up.
  std::fill(t.map.bits, t.map.bits + 4, 0xFF);
  t.convert(3, 0, 13, 1);
  // Display column 3 lands in bit 7 of byte 0: 3 5 7 8 -> pixels 0 2 4 5, 15 -> 12.
  EXPECT_EQ(t.out(0)[0], 0xAC);
  EXPECT_EQ(t.out(0)[1], 0x08);
  EXPECT_EQ(t.out(0)[2], 0x00);  // the row was cleared first
}

// Ten rows go into a buffer of 256, and where they land depends on the picture's own row order.
// Each row holds its number plus one, so 0 means that nothing was written.
TEST(Convert, RowOrderPutsTheRectangleAtTheTopOfTheDib) {
  for (int bottomUp : {0, 1}) {
    TestPicture picture(BITMAP_GREY, 4, 10);
    if (bottomUp) picture.bitmap.flags = BITMAP_BOTTOM_UP;
    for (int r = 0; r < 10; ++r) picture.row(r)[0] = uint8_t(r + 1);
    TestMap t(256, 256, 24);
    std::fill(t.map.bits, t.map.bits + 256 * 256, 0);
    ASSERT_EQ(t.prepare(picture.bitmap, 4, 10, 24), 1);
    EXPECT_EQ(t.map.bottomUp, bottomUp);
    t.convert(0, 0, 4, 10);
    for (int memoryRow = 0; memoryRow < 256; ++memoryRow) {
      // A top-down picture puts its row 9 in memory row 246, counting back from 255; a bottom-up
      // one puts it in memory row 9.
      const int k = bottomUp ? memoryRow : 255 - memoryRow;  // output row index
      const int expected = k < 10 ? k + 1 : 0;
      ASSERT_EQ(t.map.bits[memoryRow * 256], expected) << "bottomUp " << bottomUp << " row " << memoryRow;
    }
  }
}

// An index is 36 * red + 6 * green + blue, with levels 0 to 5 that lie 51 apart. Values on a level
// do not vary. Neither do 50 and 200, whose fractions are above the largest matrix value, 50: 200
// goes up to level 4 everywhere and gives 4 * 43 = 172.
TEST(ConvertCube, KnownColoursAtEveryMatrixPosition) {
  DitherScope dither;
  struct Case {
    int red, green, blue;
    int alwaysIndex;  // -1: varies with position
  } cases[] = {{255, 0, 0, 180}, {0, 255, 255, 35}, {0, 0, 0, 0}, {255, 255, 255, 215}, {200, 200, 200, 172},
               {50, 50, 50, 43}, {51, 102, 153, 36 + 12 + 3}, {128, 128, 128, -1}};
  for (const Case& c : cases) {
    for (uint16_t type : {BITMAP_RGB, BITMAP_BGR, BITMAP_RGBA, BITMAP_BGRA}) {
      SCOPED_TRACE(testing::Message() << c.red << "," << c.green << "," << c.blue << " type " << type);
      TestPicture picture(type, 8, 8);
      const bool bgr = type == BITMAP_BGR || type == BITMAP_BGRA;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          uint8_t* p = picture.pixel(x, y);
          p[0] = uint8_t(bgr ? c.blue : c.red);
          p[1] = uint8_t(c.green);
          p[2] = uint8_t(bgr ? c.red : c.blue);
        }
      TestMap t(8, 8, 8);
      ASSERT_EQ(t.prepare(picture.bitmap, 8, 8, 8), 1);
      t.convert(0, 0, 8, 8);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          const int expected = c.alwaysIndex >= 0 ? c.alwaysIndex : ExpectedCube(c.red, c.green, c.blue, x, y);
          ASSERT_EQ(t.out(y)[x], expected) << x << "," << y;
        }
    }
  }
}

// 128 is level 2 with fraction 32, so it goes up to level 3 where the matrix value is below 32: 3
// * 43 = 129, otherwise 2 * 43 = 86.
TEST(ConvertCube, GreyHalfIsEightySixOrOneTwentyNine) {
  DitherScope dither;
  TestPicture picture(BITMAP_GREY, 8, 8);
  std::fill(picture.pixels.begin(), picture.pixels.end(), 128);
  TestMap t(8, 8, 8);
  ASSERT_EQ(t.prepare(picture.bitmap, 8, 8, 8), 1);
  ASSERT_EQ(t.map.convert, ConvertIndexToCube);
  t.convert(0, 0, 8, 8);
  int upper = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int expected = CubeDitherMatrix[y][x] < 32 ? 129 : 86;
      ASSERT_EQ(t.out(y)[x], expected) << x << "," << y;
      upper += expected == 129;
    }
  // Matrix values are the Bayer numbers 0 to 63 times 51 / 64, rounded down. 40 gives 31 and 41
  // gives 32, so the 41 numbers from 0 to 40 lie below the fraction.
  EXPECT_EQ(upper, 41);
}

// Tiles of any size and place give the pixels of one whole conversion: the
// pattern follows display positions, not the tile's corner.
TEST(ConvertCube, TilesMeetWithoutASeam) {
  DitherScope dither;
  std::mt19937 random(11);
  TestPicture picture(BITMAP_BGR, 23, 19);
  for (uint8_t& b : picture.pixels) b = uint8_t(random());
  TestMap whole(64, 64, 8);
  ASSERT_EQ(whole.prepare(picture.bitmap, 37, 29, 8), 1);
  whole.convert(0, 0, 37, 29);
  TestMap tiles(64, 64, 8);
  ASSERT_EQ(tiles.prepare(picture.bitmap, 37, 29, 8), 1);
  // Steps of 5 and 6 are not multiples of 8, so tile corners fall on different matrix positions.
  for (int ty = 0; ty < 29; ty += 6)
    for (int tx = 0; tx < 37; tx += 5) {
      tiles.convert(tx, ty, 5, 6);  // clipped at the right and bottom edges
      for (int k = 0; k < 6 && ty + k < 29; ++k)
        for (int i = 0; i < 5 && tx + i < 37; ++i)
          ASSERT_EQ(tiles.out(k)[i], whole.out(ty + k)[tx + i]) << tx + i << "," << ty + k;
    }
  // Tiles and whole could agree and share one error, so the whole conversion is also held to the
  // dithering rule.
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 37; ++x) {
      const uint8_t* p = picture.pixel(x * 23 / 37, y * 19 / 29);
      ASSERT_EQ(whole.out(y)[x], ExpectedCube(p[2], p[1], p[0], x, y)) << x << "," << y;
    }
}

// Gamma 0.5 turns 128 into 64, between the levels 51 and 102, so pixels become 43 or 86. Dithering
// the plain 128 would give 86 or 129.
TEST(ConvertCube, GammaIsAppliedBeforeDithering) {
  DitherScope dither;
  TestPicture picture(BITMAP_RGB, 8, 8);
  std::fill(picture.pixels.begin(), picture.pixels.end(), 128);
  TestMap t(8, 8, 8);
  DisplayMapSetGamma(&t.map, 0.5);
  ASSERT_EQ(t.prepare(picture.bitmap, 8, 8, 8), 1);
  t.convert(0, 0, 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(t.out(y)[x], ExpectedCube(64, 64, 64, x, y)) << x << "," << y;
}

// Only display pixels (2, 2) to (3, 3) of the large request exist. They are written from the
// output's top left corner, so bytes 0 to 5 of rows 0 and 1 are set, while byte 6 and row 2 stay
// 0.
TEST(Convert, RectanglesOutsideTheMapDrawOnlyWhatIsInside) {
  TestPicture picture(BITMAP_BGR, 4, 4);
  std::fill(picture.pixels.begin(), picture.pixels.end(), 9);
  TestMap t(4, 4, 24);
  ASSERT_EQ(t.prepare(picture.bitmap, 4, 4, 24), 1);
  std::fill(t.map.bits, t.map.bits + t.map.bufferBytes, 0);
  t.convert(2, 2, 100, 100);
  EXPECT_EQ(t.out(0)[0], 9);
  EXPECT_EQ(t.out(1)[5], 9);
  EXPECT_EQ(t.out(2)[0], 0);
  EXPECT_EQ(t.out(0)[6], 0);
  // A negative left edge, a start just past the last column and row, and a width of zero: each
  // call has to return without a crash.
  t.convert(-1, 0, 2, 2);
  t.convert(4, 4, 1, 1);
  t.convert(0, 0, 0, 3);
}

}  // namespace
