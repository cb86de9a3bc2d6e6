// The Bitmap record's layout rules and helpers.
#include "image/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "image/image_alloc.h"

namespace {

struct LayoutCase {
  uint16_t type;
  int alignment;
  int32_t width;
  int32_t bytesPerLine;
  uint16_t bytesPerPixel;
};

TEST(BitmapCreate, LaysOutEachTypeByTheTable) {
  // Padding applies to 1 and 3 byte pixels: BITMAP_BGR 5 wide needs 15 bytes and gets 16. One-bit
  // rows only round up to a byte, 9 pixels to 2, and 4-byte pixels stay unpadded: BITMAP_BGRA 3
  // wide takes 12 even at alignment 8.
  const LayoutCase cases[] = {
      {BITMAP_BGR, 4, 5, 16, 3},    {BITMAP_RGB, 1, 5, 15, 3},    {BITMAP_GREY, 4, 5, 8, 1},
      {BITMAP_GREY, 1, 5, 5, 1},    {BITMAP_INDEXED, 4, 3, 4, 1}, {BITMAP_MONO, 4, 9, 2, 1},
      {BITMAP_MONO, 1, 16, 2, 1},   {BITMAP_RGBA, 4, 5, 20, 4},   {BITMAP_RGBA, 1, 5, 20, 4},
      {BITMAP_BGRA, 8, 3, 12, 4},   {BITMAP_GREY, 0, 5, 5, 1},  // alignment below 1 counts as 1
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " alignment " << c.alignment << " width " << c.width);
    Bitmap b;
    ASSERT_EQ(BitmapCreate(&b, c.type, c.alignment, c.width, 2), 1);
    EXPECT_EQ(b.width, c.width);
    EXPECT_EQ(b.height, 2);
    EXPECT_EQ(b.type, c.type);
    EXPECT_EQ(b.bytesPerLine, c.bytesPerLine);
    EXPECT_EQ(b.bytesPerPixel, c.bytesPerPixel);
    EXPECT_EQ(b.samplesPerPixel, c.bytesPerPixel);
    EXPECT_EQ(b.bitsPerSample, 8);
    // The record holds 1 whatever alignment was asked for, so code that steps through rows must go
    // by bytesPerLine.
    EXPECT_EQ(b.alignment, 1);
    EXPECT_EQ(b.colourCount, 256);
    EXPECT_EQ(b.flags, 0);
    EXPECT_EQ(b.keyIndex, 0);
    EXPECT_EQ(b.xResolution, 0);
    EXPECT_EQ(b.palette, nullptr);
    ASSERT_NE(b.pixels, nullptr);
    b.pixels[c.bytesPerLine * 2 - 1] = 1;  // the whole buffer is there (ASan checks)
    BitmapFree(&b);
    // Freeing clears the pixel pointer but keeps the layout fields, so width and height alone do
    // not tell whether a picture has pixels.
    EXPECT_EQ(b.pixels, nullptr);
    EXPECT_EQ(b.width, c.width);
  }
}

TEST(BitmapCreate, RefusesSizesNoBufferCanHold) {
  // Besides zero and negative sides, two sizes are too big as a product: 65000 x 65000 at 3 bytes
  // is over 12 thousand million bytes, and a row of 0x7FFFFFFF pixels already overflows 32 bits.
  const int32_t sizes[][2] = {{0, 5}, {5, 0}, {-3, 4}, {65000, 65000}, {0x7FFFFFFF, 1}};
  for (const auto& size : sizes) {
    Bitmap b;
    EXPECT_EQ(BitmapCreate(&b, BITMAP_BGR, 4, size[0], size[1]), 0) << size[0] << " x " << size[1];
    EXPECT_EQ(b.pixels, nullptr);
    // The record is filled in even on failure, with pixels null, so it can still be inspected.
    EXPECT_EQ(b.width, size[0]);
    EXPECT_EQ(b.type, BITMAP_BGR);
    EXPECT_EQ(b.colourCount, 256);
  }
}

TEST(BitmapCopyHeader, CopiesFlagsAndResolutionsOnly) {
  Bitmap source, target;
  // Source and target differ in type, width and height, so a field copied by mistake would show in
  // the checks below.
  ASSERT_EQ(BitmapCreate(&source, BITMAP_GREY, 1, 3, 3), 1);
  ASSERT_EQ(BitmapCreate(&target, BITMAP_BGR, 1, 7, 2), 1);
  uint8_t palette[768] = {};
  target.palette = palette;
  source.flags = BITMAP_BOTTOM_UP;
  source.xResolution = 300;
  source.yResolution = 150;
  uint8_t* targetPixels = target.pixels;
  BitmapCopyHeader(&target, &source);
  EXPECT_EQ(target.flags, BITMAP_BOTTOM_UP);
  EXPECT_EQ(target.xResolution, 300);
  EXPECT_EQ(target.yResolution, 150);
  EXPECT_EQ(target.width, 7);
  EXPECT_EQ(target.height, 2);
  EXPECT_EQ(target.type, BITMAP_BGR);
  EXPECT_EQ(target.palette, palette);
  EXPECT_EQ(target.pixels, targetPixels);
  BitmapFree(&source);
  BitmapFree(&target);
}

TEST(BitmapTestBit, ReadsMostSignificantBitFirst) {
  // 0x80 has only its top bit set, which is index 0; 0x01 has only its lowest, which in the second
  // byte is index 15.
  const uint8_t row[] = {0x80, 0x01};
  const int expected[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(BitmapTestBit(row, i), expected[i]) << "index " << i;
}

}  // namespace

// Picture memory released is kept for the next picture of the same or a
// smaller size, and never handed to a larger one.
TEST(ImageAlloc, LargeBlocksReleasedServeTheNextPictureTheyHold) {
  // 36 MiB; the test depends on a block this large being kept on release.
  const size_t big = size_t(36) << 20;
  void* first = ImageAlloc(big);
  ASSERT_NE(first, nullptr);
  std::memset(first, 1, big);
  ImageRelease(first);
  // A request 4096 bytes smaller still gets the kept block, recognised by its address. Its old
  // contents are not checked, so callers should not expect cleared memory.
  void* again = ImageAlloc(big - 4096);
  EXPECT_EQ(again, first);
  void* larger = ImageAlloc(big + (size_t(1) << 20));
  ASSERT_NE(larger, nullptr);
  EXPECT_NE(larger, first);
  // Writes the full 37 MiB, so a block shorter than requested would be overrun here.
  std::memset(larger, 2, big + (size_t(1) << 20));
  ImageRelease(again);
  ImageRelease(larger);
}
