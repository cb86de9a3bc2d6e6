// The display map: scaling tables, output format, colour table, palette and
// routine choice for each picture type and display depth, gamma, and the
// failure states that must leave a map drawing nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "map_fixture.h"
#include "test_picture.h"

namespace {

// Display column i takes source pixel 2 * i, which at 3 bytes a pixel is offset 6 * i. The row
// table holds addresses instead of offsets.
TEST(DisplayMapTables, HalvedPictureTakesEverySecondPixelAndRow) {
  TestPicture picture(BITMAP_BGR, 100, 100);
  TestMap t(256, 256, 24);
  ASSERT_EQ(t.prepare(picture.bitmap, 50, 50, 24), 1);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(t.map.columns[i], 6 * i) << i;
  for (int j = 0; j < 50; ++j) EXPECT_EQ(t.map.rows[j], picture.row(2 * j)) << j;
  EXPECT_EQ(t.map.displayWidth, 50);
  EXPECT_EQ(t.map.sourceWidth, 100);
}

TEST(DisplayMapTables, TripledWidthRepeatsEachPixelThreeTimes) {
  TestPicture picture(BITMAP_BGR, 100, 100);
  TestMap t(256, 256, 24);
  // The tables cover all 300 display columns although the buffer is 256 wide: their length follows
  // the size the picture is shown at, not the buffer.
  ASSERT_EQ(t.prepare(picture.bitmap, 300, 100, 24), 1);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(t.map.columns[i], i / 3 * 3) << i;
  for (int j = 0; j < 100; ++j) EXPECT_EQ(t.map.rows[j], picture.row(j));
}

// sw x i and sh x j pass 2^31 here; 32-bit products would wrap.
TEST(DisplayMapTables, LargePicturesFormProductsIn64Bits) {
  TestPicture wide(BITMAP_GREY, 65500, 1, 1);
  TestMap t(256, 256, 24);
  ASSERT_EQ(t.prepare(wide.bitmap, 40000, 1, 24), 1);
  // The product is 2,619,934,500, and dividing by 40000 gives pixel 65498. Grey has one byte a
  // pixel, so the offset is the same number.
  EXPECT_EQ(t.map.columns[39999], int32_t(int64_t(65500) * 39999 / 40000));
  TestPicture tall(BITMAP_MONO, 8, 65500);
  ASSERT_EQ(t.prepare(tall.bitmap, 1, 40000, 24), 1);
  EXPECT_EQ(t.map.rows[39999], tall.row(int(int64_t(65500) * 39999 / 40000)));
}

// bitsPerPixel and coloursUsed describe the DIB, not the display. Own expects ownPalette set to 1
// and no handle in the map; Cube expects the map to carry the shared cubePalette handle.
struct Outcome {
  uint16_t type;
  int depth;
  int bitsPerPixel;
  int coloursUsed;
  ConvertRoutine routine;
  enum { NoPalette, Own, Cube } palette;
};

// At the depths of 8 and 4 the pictures go to the 216-colour cube, except mono, which stays at 1
// bit with two colours. On deeper displays direct types become 24-bit without a palette, even at
// depth 16, and grey and indexed ones stay at 8 bits.
TEST(DisplayMapPrepare, RoutineColoursAndPaletteForEachTypeAndDepth) {
  DitherScope dither;
  const Outcome cases[] = {
      {BITMAP_MONO, 32, 1, 2, ConvertBits1, Outcome::Own},
      {BITMAP_GREY, 32, 8, 256, ConvertIndex8, Outcome::Own},
      {BITMAP_INDEXED, 24, 8, 256, ConvertIndex8, Outcome::Own},
      {BITMAP_BGR, 24, 24, 0, ConvertBgr24, Outcome::NoPalette},
      {BITMAP_BGRA, 16, 24, 0, ConvertBgr24, Outcome::NoPalette},
      {BITMAP_RGB, 16, 24, 0, ConvertRgbToBgr24, Outcome::NoPalette},
      {BITMAP_RGBA, 32, 24, 0, ConvertRgbToBgr24, Outcome::NoPalette},
      {BITMAP_RGBA128, 24, 24, 0, ConvertRgbToBgr24, Outcome::NoPalette},
      {BITMAP_RGBA512, 16, 24, 0, ConvertRgbToBgr24, Outcome::NoPalette},
      {BITMAP_RGBA1024, 32, 24, 0, ConvertRgbToBgr24, Outcome::NoPalette},
      {BITMAP_MONO, 8, 1, 2, ConvertBits1, Outcome::Cube},
      {BITMAP_GREY, 8, 8, 216, ConvertIndexToCube, Outcome::Cube},
      {BITMAP_INDEXED, 8, 8, 216, ConvertIndexToCube, Outcome::Cube},
      {BITMAP_BGR, 8, 8, 216, ConvertBgrToCube, Outcome::Cube},
      {BITMAP_BGRA, 8, 8, 216, ConvertBgrToCube, Outcome::Cube},
      {BITMAP_RGB, 8, 8, 216, ConvertRgbToCube, Outcome::Cube},
      {BITMAP_RGBA, 4, 8, 216, ConvertRgbToCube, Outcome::Cube},
      {BITMAP_RGBA1024, 8, 8, 216, ConvertRgbToCube, Outcome::Cube},
  };
  for (const Outcome& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " depth " << c.depth);
    TestPicture picture(c.type, 10, 10);
    TestMap t(256, 256, c.depth);
    ASSERT_EQ(t.prepare(picture.bitmap, 10, 10, c.depth), 1);
    const BITMAPINFOHEADER& h = t.map.info.bmiHeader;
    EXPECT_EQ(h.biBitCount, c.bitsPerPixel);
    EXPECT_EQ(int(h.biClrUsed), c.coloursUsed);
    EXPECT_EQ(t.map.convert, c.routine);
    // Rows are as wide as the 256-pixel buffer, not the 10-pixel picture: 256 / 8 = 32, 256, or
    // 256 * 3 = 768 bytes. The image size checked below counts just the 10 rows in use.
    const int rowBytes = c.bitsPerPixel == 1 ? 32 : c.bitsPerPixel == 8 ? 256 : 768;
    EXPECT_EQ(t.map.bytesPerLine, rowBytes);
    EXPECT_EQ(int(h.biSizeImage), rowBytes * 10);
    EXPECT_EQ(t.map.lastLine, t.map.bits + 255 * rowBytes);
    EXPECT_EQ(t.ownPalette, c.palette == Outcome::Own ? 1 : 0);
    EXPECT_EQ(t.map.palette, c.palette == Outcome::Cube ? cubePalette : nullptr);
  }
}

// The system colours go in through entries, and the cube replaces only the first 216 of them. Red
// holds the index, so a colour that was kept can be told by its value.
TEST(DisplayMapPrepare, GreyOnPaletteDisplayGetsTheCube) {
  DitherScope dither;
  TestPicture picture(BITMAP_GREY, 4, 4);
  TestMap t(256, 256, 8);
  for (int i = 0; i < 256; ++i) t.entries[i] = PALETTEENTRY{BYTE(i), 1, 2, 0};  // the system palette
  ASSERT_EQ(t.prepare(picture.bitmap, 4, 4, 8), 1);
  const RGBQUAD* table = t.map.info.bmiColors;
  const int checks[][4] = {{0, 0, 0, 0}, {43, 51, 51, 51}, {180, 255, 0, 0}, {35, 0, 255, 255}, {215, 255, 255, 255}};
  for (const auto& c : checks) {
    EXPECT_EQ(table[c[0]].rgbRed, c[1]) << c[0];
    EXPECT_EQ(table[c[0]].rgbGreen, c[2]) << c[0];
    EXPECT_EQ(table[c[0]].rgbBlue, c[3]) << c[0];
  }
  // Beyond the cube the system colours stay.
  EXPECT_EQ(table[216].rgbRed, 216);
  EXPECT_EQ(table[255].rgbBlue, 2);
}

TEST(DisplayMapPrepare, GreyOnTrueColourGetsGreyRampAndOwnPalette) {
  TestPicture picture(BITMAP_GREY, 4, 4);
  TestMap t(256, 256, 24);
  ASSERT_EQ(t.prepare(picture.bitmap, 4, 4, 24), 1);
  EXPECT_EQ(t.ownPalette, 1);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(t.map.info.bmiColors[i].rgbRed, i);
    EXPECT_EQ(t.map.info.bmiColors[i].rgbBlue, i);
    EXPECT_EQ(t.entries[i].peGreen, i);
    // PC_NOCOLLAPSE asks Windows to give the colour an unused system palette entry instead of
    // matching it to an existing one.
    EXPECT_EQ(t.entries[i].peFlags, PC_NOCOLLAPSE) << i;
    EXPECT_EQ(t.map.sourceColours[i].rgbGreen, i);
  }
}

// Gamma goes into the DIB colour table and the palette entries, while sourceColours keeps the
// picture's own values: the blue of colour 0 stays 30 there, where gamma 0.5 would make it 4.
TEST(DisplayMapPrepare, PalettePictureColoursTakeGammaSourceColoursDoNot) {
  TestPicture picture(BITMAP_INDEXED, 4, 4);
  picture.attachPalette(3);
  picture.setColour(0, 10, 20, 30);
  picture.setColour(1, 128, 0, 255);
  picture.setColour(2, 255, 255, 0);
  TestMap t(256, 256, 32);
  // The sevens mark the system colours, so entry 3, the first beyond the picture's three, shows
  // whether it was left alone.
  for (int i = 0; i < 256; ++i) t.entries[i] = PALETTEENTRY{7, 7, 7, 0};
  DisplayMapSetGamma(&t.map, 0.5);
  ASSERT_EQ(t.prepare(picture.bitmap, 4, 4, 32), 1);
  EXPECT_EQ(int(t.map.info.bmiHeader.biClrUsed), 3);
  EXPECT_EQ(t.map.info.bmiColors[1].rgbRed, 64);  // gamma 0.5 of 128
  EXPECT_EQ(t.map.info.bmiColors[1].rgbBlue, 255);
  EXPECT_EQ(t.map.info.bmiColors[3].rgbRed, 7);   // system colour beyond the picture's
  EXPECT_EQ(t.entries[1].peRed, 64);
  EXPECT_EQ(t.entries[3].peFlags, 0);
  EXPECT_EQ(t.map.sourceColours[1].rgbRed, 128);
  EXPECT_EQ(t.map.sourceColours[0].rgbBlue, 30);
}

TEST(DisplayMapPrepare, WithoutBuildFlagColoursOfThePreviousPreparationStay) {
  TestPicture picture(BITMAP_GREY, 4, 4);
  TestMap t(256, 256, 24);
  ASSERT_EQ(t.prepare(picture.bitmap, 4, 4, 24), 1);
  DisplayMapSetGamma(&t.map, 0.5);
  // The last argument, 0, leaves out the colour build. Grey 128 therefore stays 128 in the table
  // although gamma 0.5 is now set, and it becomes 64 only when the next preparation builds the
  // colours again.
  ASSERT_EQ(t.prepare(picture.bitmap, 8, 8, 24, 0), 1);
  EXPECT_EQ(t.map.info.bmiColors[128].rgbRed, 128);
  EXPECT_EQ(t.ownPalette, 0);
  ASSERT_EQ(t.prepare(picture.bitmap, 8, 8, 24), 1);
  EXPECT_EQ(t.map.info.bmiColors[128].rgbRed, 64);
}

// Gamma from 0.99 to 1.01, zero and negative values switch gamma off but leave the old table in
// place, so gammaTable may be used only while gammaOn is 1.
TEST(DisplayMapGamma, OnOnlyOutsideTheNeutralBand) {
  DisplayMap map{};
  DisplayMapSetGamma(&map, 0.5);
  EXPECT_EQ(map.gammaOn, 1);
  EXPECT_EQ(map.gammaTable[128], 64);
  EXPECT_EQ(map.gammaTable[0], 0);
  EXPECT_EQ(map.gammaTable[255], 255);
  for (double gamma : {0.99, 1.0, 1.01, 0.0, -2.0}) {
    // Switches gamma on again in each round, so that the next call has something to turn off.
    DisplayMapSetGamma(&map, 0.5);
    DisplayMapSetGamma(&map, gamma);
    EXPECT_EQ(map.gammaOn, 0) << gamma;
    EXPECT_EQ(map.gammaTable[128], 64) << gamma;  // left as it was
  }
  DisplayMapSetGamma(&map, 2.0);
  EXPECT_EQ(map.gammaTable[64], int(std::pow(64 / 255.0, 0.5) * 255 + 0.5));
}

// At depth 8 a row takes 256 bytes, yet the block has room for 768 * 256. That reserve lets a
// later 24-bit preparation keep the same memory, which the unchanged bits pointer shows.
TEST(DisplayMapBuffer, OwnBufferHolds24BitRowsAtEveryDepth) {
  for (int depth : {8, 16, 24, 32}) {
    TestMap t(256, 256, depth);
    EXPECT_EQ(t.map.bytesPerLine, depth == 8 ? 256 : 768);
    EXPECT_EQ(t.map.info.bmiHeader.biBitCount, depth == 8 ? 8 : 24);
    EXPECT_EQ(int(t.map.info.bmiHeader.biClrUsed), depth == 8 ? 216 : 0);
    EXPECT_GE(t.map.bufferBytes, size_t(768 * 256));
    // A picture prepared after the display grew deeper fits without a new block.
    TestPicture picture(BITMAP_BGR, 300, 300);
    uint8_t* before = t.map.bits;
    ASSERT_EQ(t.prepare(picture.bitmap, 300, 300, 32), 1);
    EXPECT_EQ(t.map.bits, before);
    t.convert(0, 0, 300, 300);  // clipped to the 256 x 256 buffer
  }
}

// The lent 1024 bytes just hold 256 x 4 pixels at 8 bits. At 24 bits the same buffer needs 3072,
// so the preparation has to fail and must not write past the array.
TEST(DisplayMapBuffer, LentMemoryTooSmallForTheFormatFailsThePreparation) {
  uint8_t lent[256 * 4];
  TestMap t(4, 4, 8);
  // The map's own block has to go before bits is overwritten below, or its address would be lost.
  DisplayMapReleaseMemory(&t.map);
  DisplayMapSetBufferAtDepth(&t.map, 256, 4, 0, 8);
  t.map.bits = lent;
  t.map.bufferBytes = sizeof lent;
  TestPicture picture(BITMAP_BGR, 256, 4);
  EXPECT_EQ(t.prepare(picture.bitmap, 256, 4, 24), 0);
  EXPECT_EQ(t.map.convert, ConvertNothing);
  // Takes the stack array out of the map before t goes out of scope, so that no cleanup tries to
  // free it.
  t.map.bits = nullptr;
}

TEST(DisplayMapPrepare, UnusablePicturesLeaveAMapThatDrawsNothing) {
  // Each entry breaks one field of a usable picture. Four BGR pixels need 12 bytes, for example,
  // so rows of 8 are too short.
  struct Case {
    const char* name;
    void (*spoil)(Bitmap&);
  } cases[] = {
      {"no pixels", [](Bitmap& b) { b.pixels = nullptr; }},
      {"no width", [](Bitmap& b) { b.width = 0; }},
      {"negative height", [](Bitmap& b) { b.height = -3; }},
      {"rows too short", [](Bitmap& b) { b.bytesPerLine = 8; }},
      {"unknown type", [](Bitmap& b) { b.type = 8; }},
      {"pixel step too small", [](Bitmap& b) { b.bytesPerPixel = 2; }},
  };
  TestMap t(256, 256, 24);
  for (const Case& c : cases) {
    TestPicture good(BITMAP_BGR, 4, 4);
    // A good preparation comes first in each round, so the failure has to clear a working state.
    // Tables left over would point into a picture that is gone after the round.
    ASSERT_EQ(t.prepare(good.bitmap, 4, 4, 24), 1);
    TestPicture picture(BITMAP_BGR, 4, 4);
    c.spoil(picture.bitmap);
    EXPECT_EQ(t.prepare(picture.bitmap, 4, 4, 24), 0) << c.name;
    EXPECT_EQ(t.map.convert, ConvertNothing) << c.name;
    EXPECT_EQ(t.map.columns, nullptr) << c.name;
    EXPECT_EQ(t.map.displayWidth, 0) << c.name;
    // Converting after a failed preparation has to be harmless, as the column table is now null.
    t.convert(0, 0, 4, 4);
  }
  TestPicture grey(BITMAP_GREY, 4, 4);
  grey.bitmap.colourCount = 1;  // no grey ramp over one level
  EXPECT_EQ(t.prepare(grey.bitmap, 4, 4, 24), 0);
  TestPicture fine(BITMAP_BGR, 4, 4);
  // The picture is usable here; the display width of zero alone makes the preparation fail.
  EXPECT_EQ(t.prepare(fine.bitmap, 0, 4, 24), 0);
}

}  // namespace
