// ScaleBitmap and its paths: exact values on small pictures, result types,
// the two delivery modes, progress and cancelling, 1-bit pictures, reductions
// past the 32-bit accumulators' bound, and failed allocations.
#include "image/scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "image/image_alloc.h"

namespace {

// A record that releases its pixels, for pictures the test owns.
struct Picture {
  // Zeroed at the start, so a Picture that is never filled shows null pixels; the refusal test
  // relies on that to tell that nothing was delivered.
  Bitmap b{};
  Picture() = default;
  // Without value the picture stays all zero. With it, bytes are set row by row, then by column,
  // then by channel, so a callback that keeps state, such as a noise generator, gives the same
  // picture on each run. Results are cut to their low eight bits.
  Picture(uint16_t type, int32_t width, int32_t height, std::function<int(int x, int y, int c)> value = nullptr) {
    EXPECT_EQ(BitmapCreate(&b, type, 1, width, height), 1);
    // Clears whole rows, including any padding that value never reaches. Bytes() copies complete
    // rows, so comparisons of two snapshots depend on those bytes being defined.
    std::memset(b.pixels, 0, static_cast<size_t>(b.bytesPerLine) * height);
    // For BITMAP_MONO x counts the bytes of a row, not its pixels: value then receives a byte
    // index and returns eight pixels at once.
    for (int y = 0; value && y < height; ++y)
      for (int x = 0; x < (type == BITMAP_MONO ? b.bytesPerLine : width); ++x)
        for (int c = 0; c < b.bytesPerPixel; ++c) At(x, y)[c] = static_cast<uint8_t>(value(x, y, c));
  }
  // The record owns its pixels and the destructor releases them, so a copy would release the same
  // memory twice.
  Picture(const Picture&) = delete;
  ~Picture() { BitmapFree(&b); }
  // Counts y in memory order and takes no notice of BITMAP_BOTTOM_UP. The casts to size_t come
  // before the multiplications, which keeps large offsets out of 32-bit int arithmetic.
  uint8_t* At(int x, int y) const {
    return b.pixels + static_cast<size_t>(y) * b.bytesPerLine + static_cast<size_t>(x) * b.bytesPerPixel;
  }
  // A separate copy of the rows, padding included, which stays valid after ScaleBitmap has
  // replaced the pixels of the same record.
  std::vector<uint8_t> Bytes() const {
    return {b.pixels, b.pixels + static_cast<size_t>(b.bytesPerLine) * b.height};
  }
};

// Takes the first values bytes of the row, which are pixels only for one-byte types. They are
// widened to int so that a failed comparison prints numbers instead of characters.
std::vector<int> Row(const Picture& p, int y, int values) {
  std::vector<int> row;
  for (int i = 0; i < values; ++i) row.push_back(p.b.pixels[static_cast<size_t>(y) * p.b.bytesPerLine + i]);
  return row;
}

TEST(ScaleBitmap, AveragesEachBlockWhenHalving) {
  // Rows alternate 0 and 255: every 2 x 2 block sums 510 x 1024 over D = 4096.
  Picture source(BITMAP_GREY, 4, 4, [](int, int y, int) { return y % 2 ? 255 : 0; });
  Picture result;
  ASSERT_EQ(ScaleBitmap(&source.b, &result.b, 2, 2, nullptr, nullptr), IMG_OK);
  EXPECT_EQ(result.b.type, BITMAP_GREY);
  // 510 x 1024 / 4096 is 127.5, and the fraction is dropped rather than rounded up to 128.
  EXPECT_EQ(Row(result, 0, 2), (std::vector<int>{127, 127}));
  EXPECT_EQ(Row(result, 1, 2), (std::vector<int>{127, 127}));
}

// At whole-number ratios every result pixel is the mean of exactly its own
// block, truncated: with 1/1024 weights that are then all whole, nothing of
// a neighbouring column or row may leak in. The source's columns and rows
// all differ, so a contribution given to the wrong column shows.
TEST(ScaleBitmap, AveragesEachBlockOfItsOwnAtWholeRatios) {
  struct Case {
    const char* name;
    uint16_t type;
    // xr and yr are the block's width and height in source pixels.
    int32_t xr, yr, targetWidth, targetHeight;
  } cases[] = {
      {"grey, 2 x 2 blocks", BITMAP_GREY, 2, 2, 5, 3},  {"grey, 3 x 2 blocks", BITMAP_GREY, 3, 2, 4, 3},
      {"grey, 2 x 5 blocks", BITMAP_GREY, 2, 5, 3, 2},  {"colour, 4 x 3 blocks", BITMAP_BGR, 4, 3, 3, 2},
      {"colour, 2 x 2 blocks", BITMAP_RGB, 2, 2, 7, 5}, {"with alpha, 3 x 3 blocks", BITMAP_RGBA, 3, 3, 3, 3},
      {"colour, 7 x 2 blocks", BITMAP_BGR, 7, 2, 2, 4},
  };
  // Neighbouring columns differ by far more than a block's spread of rows.
  auto value = [](int x, int y, int c) { return (x * 97 + y * 13 + c * 41 + (x % 3) * 60) % 256; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The source size is built from the target, which makes the ratios whole: 3 x 2 blocks for a 4
    // x 3 result need a 12 x 6 source.
    Picture source(c.type, c.xr * c.targetWidth, c.yr * c.targetHeight, value);
    Picture result;
    ASSERT_EQ(ScaleBitmap(&source.b, &result.b, c.targetWidth, c.targetHeight, nullptr, nullptr), IMG_OK);
    ASSERT_EQ(result.b.type, c.type);
    for (int ty = 0; ty < c.targetHeight; ++ty)
      for (int tx = 0; tx < c.targetWidth; ++tx)
        for (int ch = 0; ch < source.b.bytesPerPixel; ++ch) {
          // The expected mean comes from the formula, not from the source's memory. For the first
          // grey 2 x 2 block the values are 0, 157, 13 and 170, so the sum is 340 and the result
          // must be exactly 85.
          int sum = 0;
          for (int y = ty * c.yr; y < (ty + 1) * c.yr; ++y)
            for (int x = tx * c.xr; x < (tx + 1) * c.xr; ++x) sum += value(x, y, ch);
          ASSERT_EQ(result.At(tx, ty)[ch], sum / (c.xr * c.yr)) << tx << "," << ty << " channel " << ch;
        }
  }
}

TEST(ScaleBitmap, InterpolatesAndClampsWhenEnlarging) {
  // Positions 0, 0.5, 1 and 1.5; the last two repeat the last column.
  Picture source(BITMAP_GREY, 2, 1, [](int x, int, int) { return x ? 255 : 0; });
  Picture result;
  ASSERT_EQ(ScaleBitmap(&source.b, &result.b, 4, 1, nullptr, nullptr), IMG_OK);
  // Position 0.5 weighs 0 and 255 equally, and 127.5 is truncated to 127. Position 1.5 would need
  // a column 2; using column 1 on both sides gives 255.
  EXPECT_EQ(Row(result, 0, 4), (std::vector<int>{0, 127, 255, 255}));
}

// Truncated 1/1024 weights may lose one, never add one.
TEST(ScaleBitmap, KeepsAUniformColourWhenReducing) {
  // Source width and height, then target width and height. Each set has a ratio that is not whole
  // in at least one direction, so source pixels are split between neighbouring results and their
  // weights get truncated.
  const int sizes[][4] = {{17, 13, 5, 3},  {100, 80, 33, 21}, {640, 480, 199, 101},
                          {7, 7, 6, 6},    {1001, 3, 1000, 2}, {9, 400, 2, 3},
                          {300, 300, 299, 1}};
  // The three channels lie much further apart than the permitted loss of one, so exchanged
  // channels would fail as well.
  const uint8_t colour[3] = {200, 100, 37};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << " to " << s[2] << "x" << s[3]);
    Picture source(BITMAP_BGR, s[0], s[1], [&](int, int, int c) { return colour[c]; });
    Picture result;
    ASSERT_EQ(ScaleBitmap(&source.b, &result.b, s[2], s[3], nullptr, nullptr), IMG_OK);
    ASSERT_EQ(result.b.type, BITMAP_BGR);
    for (int y = 0; y < s[3]; ++y)
      for (int x = 0; x < s[2]; ++x)
        for (int c = 0; c < 3; ++c) {
          int v = result.At(x, y)[c];
          ASSERT_TRUE(v == colour[c] || v == colour[c] - 1) << x << "," << y << " channel " << c << ": " << v;
        }
  }
}

// One source and target size with the record expected back. The length of pixel doubles as the
// expected bytesPerPixel, so {1, 2, 3} also states that alpha was dropped.
struct TypeCase {
  std::string name;
  uint16_t sourceType;
  bool palette;
  int32_t width, height;  // the target; the source is 8 x 8
  uint16_t resultType;
  std::vector<int> pixel;  // the uniform source's pixel in the result
};

// Source pixels are bytes 1, 2, 3, 4 (or palette index 3 / grey level 15).
TEST(ScaleBitmap, ChoosesTheResultTypeByPathAndSource) {
  const TypeCase cases[] = {
      {"grey enlarged", BITMAP_GREY, false, 16, 16, BITMAP_GREY, {1}},
      {"bgr enlarged", BITMAP_BGR, false, 16, 9, BITMAP_BGR, {1, 2, 3}},
      {"rgb enlarged", BITMAP_RGB, false, 9, 16, BITMAP_RGB, {1, 2, 3}},
      {"bgra enlarged loses alpha", BITMAP_BGRA, false, 16, 16, BITMAP_BGR, {1, 2, 3}},
      {"rgba enlarged loses alpha", BITMAP_RGBA, false, 16, 16, BITMAP_RGB, {1, 2, 3}},
      {"indexed enlarged", BITMAP_INDEXED, true, 16, 16, BITMAP_RGB, {30, 60, 90}},
      {"indexed without palette enlarged", BITMAP_INDEXED, false, 16, 16, BITMAP_RGB, {1, 1, 1}},
      {"grey reduced", BITMAP_GREY, false, 4, 4, BITMAP_GREY, {1}},
      {"bgr reduced", BITMAP_BGR, false, 4, 2, BITMAP_BGR, {1, 2, 3}},
      {"rgba reduced keeps alpha", BITMAP_RGBA, false, 3, 3, BITMAP_RGBA, {1, 2, 3, 4}},
      {"bgra reduced keeps alpha", BITMAP_BGRA, false, 2, 5, BITMAP_BGRA, {1, 2, 3, 4}},
      {"indexed reduced", BITMAP_INDEXED, true, 4, 4, BITMAP_RGB, {30, 60, 90}},
      {"one direction only goes bilinear", BITMAP_INDEXED, true, 4, 16, BITMAP_RGB, {30, 60, 90}},
  };
  uint8_t palette[768] = {};
  // The palette is three planes of 256 entries, one per result channel, so the colour of index 3
  // sits at 3, 259 and 515. The other entries stay 0, which makes a lookup at a wrong index or in
  // a wrong plane visible.
  palette[3] = 30, palette[256 + 3] = 60, palette[512 + 3] = 90;
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Picture source(c.sourceType, 8, 8, [&](int, int, int ch) { return c.sourceType < 16 ? 1 : ch + 1; });
    if (c.palette) {
      // The record merely points at the test's array, which is declared outside the loop and so
      // outlives the source.
      source.b.palette = palette;
      std::memset(source.b.pixels, 3, 64);
    }
    Picture result;
    ASSERT_EQ(ScaleBitmap(&source.b, &result.b, c.width, c.height, nullptr, nullptr), IMG_OK);
    EXPECT_EQ(result.b.type, c.resultType);
    EXPECT_EQ(result.b.bytesPerPixel, c.pixel.size());
    // The colours have already been looked up and written as RGB, so the result must not go on
    // pointing at the source's palette.
    EXPECT_EQ(result.b.palette, nullptr);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (size_t i = 0; i < c.pixel.size(); ++i) {
          // One below the expected byte is accepted because truncated weights may lose one: a
          // palette value of 30 may arrive as 29.
          int v = result.At(x, y)[i];
          ASSERT_TRUE(v == c.pixel[i] || v == c.pixel[i] - 1) << x << "," << y << " byte " << i << ": " << v;
        }
  }
}

// Grey rows are read in place, palette-less indexed rows through a row of
// converted values and three channels: both must average alike.
TEST(ScaleBitmap, ReadsGreyInPlaceAsThroughConvertedRows) {
  // From 97 x 61 the first two targets shrink in both directions and take the area path, the
  // second with a width ratio barely above 1. The third grows in both and is interpolated.
  const int32_t targets[][2] = {{13, 7}, {96, 7}, {130, 70}};
  uint32_t seed = 12345;
  // A fixed seed and wrapping unsigned arithmetic give the same noise on each run. The shift keeps
  // the top byte, so the values lie in 0 to 255; the coordinates are ignored.
  auto noise = [&seed](int, int, int) { return static_cast<int>((seed = seed * 1103515245 + 12345) >> 24); };
  Picture grey(BITMAP_GREY, 97, 61, noise);
  Picture indexed(BITMAP_INDEXED, 97, 61);
  std::memcpy(indexed.b.pixels, grey.b.pixels, 97 * 61);
  for (const auto& t : targets) {
    SCOPED_TRACE(testing::Message() << t[0] << "x" << t[1]);
    Picture fromGrey, fromIndexed;
    ASSERT_EQ(ScaleBitmap(&grey.b, &fromGrey.b, t[0], t[1], nullptr, nullptr), IMG_OK);
    ASSERT_EQ(ScaleBitmap(&indexed.b, &fromIndexed.b, t[0], t[1], nullptr, nullptr), IMG_OK);
    // The indexed result has three channels that must all repeat the grey value, so each is
    // compared with the single byte of the grey result.
    for (int y = 0; y < t[1]; ++y)
      for (int x = 0; x < t[0]; ++x)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(fromIndexed.At(x, y)[c], fromGrey.At(x, y)[0]) << x << "," << y;
  }
}

TEST(ScaleBitmap, ScalesGreyLevelsToTheFullRange) {
  // 16 levels: level 15 is white.
  for (int32_t size : {4, 16}) {
    Picture source(BITMAP_GREY, 8, 8, [](int, int, int) { return 15; });
    // With 16 levels the highest is 15, so the pixel should become 15 x 255 / 15 = 255. If the
    // level count were ignored, the result would stay near 15.
    source.b.colourCount = 16;
    // Changing the type after creation leaves the pixels valid, since grey and indexed pictures
    // both hold one byte a pixel.
    source.b.type = BITMAP_INDEXED;  // no palette: read as grey levels
    Picture result;
    ASSERT_EQ(ScaleBitmap(&source.b, &result.b, size, size, nullptr, nullptr), IMG_OK);
    EXPECT_GE(result.At(0, 0)[0], 254) << "size " << size;
  }
}

TEST(ScaleBitmap, CarriesTheHeaderToTheResult) {
  for (int32_t size : {3, 12}) {
    // The 6 x 6 source is reduced to 3 and enlarged to 12, so both the area and the bilinear path
    // have to pass the header on.
    Picture source(BITMAP_GREY, 6, 6, [](int x, int, int) { return x; });
    source.b.flags = BITMAP_BOTTOM_UP;
    source.b.xResolution = 72;
    source.b.yResolution = 96;
    // Differs from 256 on purpose: this is the one field set here that must not be carried over,
    // because averaged or interpolated grey values are no longer limited to the source's levels.
    source.b.colourCount = 200;
    source.b.keyIndex = 5;
    Picture result;
    ASSERT_EQ(ScaleBitmap(&source.b, &result.b, size, size, nullptr, nullptr), IMG_OK);
    EXPECT_EQ(result.b.flags, BITMAP_BOTTOM_UP);
    EXPECT_EQ(result.b.xResolution, 72);
    EXPECT_EQ(result.b.yResolution, 96);
    EXPECT_EQ(result.b.keyIndex, 5);
    EXPECT_EQ(result.b.colourCount, 256);  // a grey result always has 256 levels
    EXPECT_EQ(result.b.alignment, 1);
  }
}

TEST(ScaleBitmap, ReplacesTheSourceInPlaceOrLeavesItAlone) {
  for (int32_t size : {5, 40}) {
    Picture source(BITMAP_BGR, 10, 10, [](int x, int y, int c) { return x * 20 + y + c; });
    // Taken before the first call, to show that a call with a destination leaves the source's
    // pixels alone.
    std::vector<uint8_t> before = source.Bytes();
    Picture withDestination;
    ASSERT_EQ(ScaleBitmap(&source.b, &withDestination.b, size, size, nullptr, nullptr), IMG_OK);
    EXPECT_EQ(source.b.width, 10);
    EXPECT_EQ(source.Bytes(), before);

    // A null destination makes the source itself receive the result. This has to be the second
    // call, because it uses up the 10 x 10 picture from which both results are made.
    ASSERT_EQ(ScaleBitmap(&source.b, nullptr, size, size, nullptr, nullptr), IMG_OK);
    EXPECT_EQ(source.b.width, size);
    EXPECT_EQ(source.b.height, size);
    EXPECT_EQ(source.Bytes(), withDestination.Bytes());  // the old pixels are released (ASan checks)
  }
}

// Context for LogProgress: the arguments of each call in order, and the zero-based index of the
// call that asks to stop. The default of -1 matches no call.
struct ProgressLog {
  std::vector<std::pair<int, int>> calls;
  int stopAt = -1;
};

int LogProgress(int row, int rows, void* context) {
  auto* log = static_cast<ProgressLog*>(context);
  log->calls.emplace_back(row, rows);
  // The call just recorded has index size - 1, so with stopAt 2 the third call returns 1. A
  // nonzero return cancels the scaling.
  return static_cast<int>(log->calls.size()) - 1 == log->stopAt;
}

// Bilinear reports each result row, the area path each source row, both
// against their own row count.
TEST(ScaleBitmap, ReportsProgressRowByRow) {
  struct ProgressCase {
    const char* name;
    // Here rows is the number of calls expected. 20 x 7 is wider but lower than the 9 x 9 source,
    // so it goes bilinear and counts its 7 result rows; 2 x 3 shrinks both ways and counts the 9
    // source rows.
    int32_t width, height, rows;
  } cases[] = {{"bilinear", 20, 7, 7}, {"area", 2, 3, 9}};
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.name);
    Picture source(BITMAP_GREY, 9, 9, [](int x, int y, int) { return x * y; });
    Picture result;
    ProgressLog log;
    ASSERT_EQ(ScaleBitmap(&source.b, &result.b, c.width, c.height, LogProgress, &log), IMG_OK);
    ASSERT_EQ(log.calls.size(), static_cast<size_t>(c.rows));
    // Checks order as well as number: rows run from 0 upwards without a gap, and the total stays
    // the same throughout.
    for (int i = 0; i < c.rows; ++i) EXPECT_EQ(log.calls[i], std::make_pair(i, c.rows));
  }
}

TEST(ScaleBitmap, CancelsWithNothingKept) {
  // The 20 x 3 target is bilinear with three result rows, so stopAt 2 cancels at its very last
  // report. Even then the finished rows must be thrown away.
  const int32_t targets[][2] = {{20, 20}, {3, 3}, {20, 3}};
  for (const auto& target : targets) {
    for (int stopAt : {0, 2}) {
      for (bool inPlace : {false, true}) {
        SCOPED_TRACE(testing::Message() << target[0] << "x" << target[1] << " stop " << stopAt << " in place "
                                        << inPlace);
        Picture source(BITMAP_BGR, 9, 9, [](int x, int y, int c) { return x + y + c; });
        std::vector<uint8_t> before = source.Bytes();
        // A plain copy of the record, pixel pointer included, that owns nothing. Comparing it
        // later shows whether the pointer was replaced, while the byte snapshot shows whether the
        // pixels were changed.
        Bitmap kept = source.b;
        // A bare Bitmap and not a Picture: after the fill its pointers are meaningless, and a
        // destructor must not try to release them.
        Bitmap destination;
        std::memset(&destination, 0x33, sizeof destination);
        Bitmap destinationBefore = destination;
        ProgressLog log;
        log.stopAt = stopAt;
        uint16_t code = ScaleBitmap(&source.b, inPlace ? nullptr : &destination, target[0], target[1], LogProgress, &log);
        EXPECT_EQ(code, IMG_CANCELLED);
        EXPECT_EQ(std::memcmp(&source.b, &kept, sizeof kept), 0);
        EXPECT_EQ(source.Bytes(), before);
        EXPECT_EQ(std::memcmp(&destination, &destinationBefore, sizeof destination), 0);
      }
    }
  }
}

TEST(ScaleBitmap, RefusesBadSizesAndRecords) {
  Picture grey(BITMAP_GREY, 8, 8);
  // At 16 x 16, each 1-bit case below fails to shrink in at least one direction: 16 x 8 keeps the
  // width, 8 x 20 grows in height. A 1-bit source is accepted only when both directions get
  // smaller.
  Picture mono(BITMAP_MONO, 16, 16);
  // Shares its fields with grey but, being a plain Bitmap, does not release them; the same holds
  // for the inconsistent record.
  Bitmap empty = grey.b;
  empty.pixels = nullptr;
  Bitmap inconsistent = grey.b;
  inconsistent.bytesPerLine = 4;  // shorter than its pixels
  struct SizeCase {
    const char* name;
    Bitmap* source;
    int32_t width, height;
  } cases[] = {
      {"zero width", &grey.b, 0, 4},        {"negative height", &grey.b, 4, -1},
      {"no pixels", &empty, 4, 4},          {"rows shorter than pixels", &inconsistent, 4, 4},
      {"1-bit, same width", &mono.b, 16, 8}, {"1-bit, taller", &mono.b, 8, 20},
      {"1-bit, same size", &mono.b, 16, 16}, {"1-bit, larger", &mono.b, 32, 32},
  };
  for (const SizeCase& c : cases) {
    Picture result;
    EXPECT_EQ(ScaleBitmap(c.source, &result.b, c.width, c.height, nullptr, nullptr), IMG_BAD_SIZE) << c.name;
    EXPECT_EQ(result.b.pixels, nullptr) << c.name;
  }
}

// Area averages of 1-bit pictures, by pixels below ten source pixels a result
// column and by whole bytes from there on.
TEST(ScaleBitmap, ReducesMonoPicturesToGrey) {
  struct MonoCase {
    const char* name;
    // The width ratio picks the path: 16 to 8 is 2 source pixels a column and 20 to 3 about 6.7,
    // both counted by pixels, while 160 to 2 is 80 and 84 to 8 is 10.5, both taken by bytes.
    int32_t width, height, targetWidth, targetHeight;
    // Returns eight pixels at a time. In the checkerboard, rows of 0x55 and 0xAA put two set
    // pixels in each 2 x 2 block, so the mean is 510 / 4, truncated to 127.
    std::function<int(int byte, int y)> bytes;
    int low, high;  // every result value lies in [low, high]
  } cases[] = {
      {"checkerboard halved", 16, 16, 8, 8, [](int, int y) { return y % 2 ? 0xAA : 0x55; }, 127, 127},
      {"white by pixels", 20, 6, 3, 2, [](int, int) { return 0xFF; }, 254, 255},
      {"black by bytes", 160, 4, 2, 2, [](int, int) { return 0; }, 0, 0},
      {"white by bytes", 160, 4, 2, 2, [](int, int) { return 0xFF; }, 254, 255},
      // 84 pixels: the last byte holds 4 of them; its unused bits are clear
      // in memory and must not darken the last column.
      {"white by bytes, partial last byte", 84, 8, 8, 2, [](int b, int) { return b == 10 ? 0xF0 : 0xFF; }, 254,
       255},
  };
  for (const MonoCase& c : cases) {
    SCOPED_TRACE(c.name);
    Picture source(BITMAP_MONO, c.width, c.height, [&](int b, int y, int) { return c.bytes(b, y); });
    Picture result;
    ASSERT_EQ(ScaleBitmap(&source.b, &result.b, c.targetWidth, c.targetHeight, nullptr, nullptr), IMG_OK);
    EXPECT_EQ(result.b.type, BITMAP_GREY);
    EXPECT_EQ(result.b.colourCount, 256);
    for (int y = 0; y < c.targetHeight; ++y)
      for (int x = 0; x < c.targetWidth; ++x) {
        EXPECT_GE(result.At(x, y)[0], c.low) << x << "," << y;
        EXPECT_LE(result.At(x, y)[0], c.high) << x << "," << y;
      }
  }
}

// Where the ratios are whole numbers each result pixel is the mean of a block;
// truncated weights lose at most a little. Past xr x yr of about 16 000 the
// sums no longer fit 32 bits, so these cases show the wide accumulators work.
TEST(ScaleBitmap, AveragesLargeReductionsCorrectly) {
  struct LargeCase {
    const char* name;
    uint16_t type;
    // A whole source pixel adds up to 255 x 1024 = 261120 to a sum. At 32 x 32 pixels a block that
    // is about 267 million, but at 130 x 130 it is 4412928000, past the 32-bit maximum of
    // 4294967295.
    int32_t width, height, targetWidth, targetHeight;
  } cases[] = {
      {"64 x 64 to 2 x 2 (32-bit sums)", BITMAP_GREY, 64, 64, 2, 2},
      {"260 x 260 to 2 x 2 (xr x yr = 16900)", BITMAP_GREY, 260, 260, 2, 2},
      {"20000 x 2 to 1 x 1 (xr x yr = 40000)", BITMAP_GREY, 20000, 2, 1, 1},
      {"400 x 300 colour to 2 x 1 (xr x yr = 60000)", BITMAP_BGR, 400, 300, 2, 1},
      {"300 x 300 colour to 1 x 1 (xr x yr = 90000)", BITMAP_RGBA, 300, 300, 1, 1},
  };
  auto value = [](int x, int y, int c) { return (x * 7 + y * 3 + c * 50) % 256; };
  auto white = [](int, int, int) { return 255; };
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The pattern shows pixels credited to the wrong block; white drives the sums to their largest
    // value, where an overflow would appear.
    for (const std::function<int(int, int, int)>& fill : {std::function<int(int, int, int)>(value), {white}}) {
      Picture source(c.type, c.width, c.height, fill);
      Picture result;
      ASSERT_EQ(ScaleBitmap(&source.b, &result.b, c.targetWidth, c.targetHeight, nullptr, nullptr), IMG_OK);
      // The divisions leave no remainder in any of these cases, so the blocks cover the source
      // exactly.
      int bw = c.width / c.targetWidth, bh = c.height / c.targetHeight;
      for (int ty = 0; ty < c.targetHeight; ++ty)
        for (int tx = 0; tx < c.targetWidth; ++tx)
          for (int ch = 0; ch < source.b.bytesPerPixel; ++ch) {
            // A double keeps the fraction of the mean, which the two bounds need. A mean of 127.4
            // admits 126 and 127; a mean of 255 admits 254 and 255.
            double sum = 0;
            for (int y = ty * bh; y < (ty + 1) * bh; ++y)
              for (int x = tx * bw; x < (tx + 1) * bw; ++x) sum += fill(x, y, ch);
            double mean = sum / (bw * bh);
            int got = result.At(tx, ty)[ch];
            EXPECT_GE(got, std::floor(mean) - 1) << tx << "," << ty << " channel " << ch;
            EXPECT_LE(got, mean + 0.5) << tx << "," << ty << " channel " << ch;
          }
    }
  }
}

// Every allocation a path makes may fail: the result is IMG_NO_MEMORY, the
// source and destination are as they were, and nothing leaks (ASan checks).
TEST(ScaleBitmap, ReportsEachFailedAllocationWithNothingKept) {
  uint8_t palette[768] = {};
  struct PathCase {
    const char* name;
    uint16_t type;
    int32_t width, height, targetWidth, targetHeight;
    bool palette;
    // Must be exact, as the loop below tests it from both sides: with one allocation fewer the
    // call has to fail, and with this many it has to succeed.
    int allocations;  // what a successful call allocates
  } cases[] = {
      {"bilinear", BITMAP_BGR, 8, 8, 20, 20, false, 1},
      {"area in place", BITMAP_BGR, 20, 20, 8, 8, false, 3},
      {"area through converted rows", BITMAP_INDEXED, 20, 20, 8, 8, true, 4},
      {"mono by pixels", BITMAP_MONO, 40, 20, 8, 8, false, 4},
      {"mono by bytes", BITMAP_MONO, 400, 20, 8, 8, false, 4},
  };
  for (const PathCase& c : cases) {
    for (int allowed = 0; allowed <= c.allocations; ++allowed) {
      for (bool inPlace : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.name << ", allocation " << allowed << " fails, in place " << inPlace);
        Picture source(c.type, c.width, c.height, [](int x, int y, int) { return x ^ y; });
        if (c.palette) source.b.palette = palette;
        Bitmap kept = source.b;
        std::vector<uint8_t> before = source.Bytes();
        Bitmap destination{};
        // Armed after the source has been created and switched off with -1 right after the call,
        // so that only ScaleBitmap meets the failure and the next round can build its picture.
        ImageFailAllocationsAfter(allowed);
        uint16_t code = ScaleBitmap(&source.b, inPlace ? nullptr : &destination, c.targetWidth, c.targetHeight,
                                    nullptr, nullptr);
        ImageFailAllocationsAfter(-1);
        if (allowed == c.allocations) {
          EXPECT_EQ(code, IMG_OK);
          // On success the new pixels belong to the source or to the bare destination, which has
          // no destructor to release them. After an in-place call the pointer is then cleared, so
          // that ~Picture does not release the same pixels again.
          BitmapFree(inPlace ? &source.b : &destination);
          if (inPlace) source.b.pixels = nullptr;
          continue;
        }
        EXPECT_EQ(code, IMG_NO_MEMORY);
        // Covers the whole record, so a changed size, type, palette or pixel pointer would show
        // even if the pixel bytes were still equal.
        EXPECT_EQ(std::memcmp(&source.b, &kept, sizeof kept), 0);
        EXPECT_EQ(source.Bytes(), before);
        EXPECT_EQ(destination.pixels, nullptr);
      }
    }
  }
}

}  // namespace
