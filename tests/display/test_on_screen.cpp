// The display code on virtual screens of 8, 16, 24 and 32 bits: display maps
// prepared on a window, device bitmaps the direct and the converted way,
// frames fitted to the screen, gamma, and sections that cannot be made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "display/convert.h"
#include "display/device_bitmap.h"
#include "display/display_map.h"
#include "display/dither_tables.h"
#include "display/frame.h"
#include "expected_pixels.h"
#include "screen_fixture.h"

namespace {

// A picture from BitmapCreate, pixel bytes from a function of (x, memory row, byte).
struct Picture {
  Bitmap bitmap{};
  Picture(uint16_t type, int width, int height, int (*byte)(int, int, int), uint16_t flags = 0) {
    EXPECT_EQ(BitmapCreate(&bitmap, type, 4, width, height), 1);
    // BitmapCreate leaves flags at 0, so the row order has to be set after it. The bytes written
    // below are the same for both orders; the flag changes only which line a memory row stands
    // for.
    bitmap.flags = flags;
    // Fills the padding at the end of a row as well, where x runs on past the width. For
    // BITMAP_MONO bytesPerPixel is 1, so x then counts bytes of eight pixels.
    for (int r = 0; r < height; ++r)
      for (int i = 0; i < bitmap.bytesPerLine; ++i)
        bitmap.pixels[r * bitmap.bytesPerLine + i] = uint8_t(byte(i / bitmap.bytesPerPixel, r, i % bitmap.bytesPerPixel));
  }
  ~Picture() { BitmapFree(&bitmap); }
};

// Neighbouring columns, rows and bytes get different values, so a shifted row or swapped channels
// show up in a comparison. Example: x 2, r 3, b 1 gives 74 + 33 + 101 = 208; sums above 255 wrap.
int Pattern(int x, int r, int b) { return (x * 37 + r * 11 + b * 101) & 0xFF; }
// In BITMAP_BGR byte order this is blue 200, green 100, red 50. The three differ, so a channel
// swap is still noticed although position does not matter.
int Flat(int, int, int b) { return b == 0 ? 200 : b == 1 ? 100 : 50; }

// Pixel memory row m of a bottom-up section with `height` rows shows line height - 1 - m.
const uint8_t* SectionLine(const DisplayBitmap& f, int line) {
  return f.bits + ptrdiff_t(f.height - 1 - line) * f.bytesPerLine;
}

struct MapCase {
  uint16_t type;
  int depth;
  ConvertRoutine routine;
  int coloursUsed;
  // NoPalette expects map.palette to be null, Cube expects the shared cubePalette itself, and Own
  // expects a palette that is neither.
  enum { NoPalette, Own, Cube } palette;
};

class OnScreen : public ScreenTest {};

TEST_F(OnScreen, DisplayMapPreparedOnAWindowAtEachDepth) {
  // At 8 bits the cube palette is expected even for BITMAP_MONO, which uses only 2 colours. At
  // higher depths one-byte and one-bit pictures get a palette of their own, while 3 and 4 byte
  // pixels need none and report 0 colours.
  const MapCase cases[] = {
      {BITMAP_GREY, 8, ConvertIndexToCube, 216, MapCase::Cube},   {BITMAP_BGR, 8, ConvertBgrToCube, 216, MapCase::Cube},
      {BITMAP_MONO, 8, ConvertBits1, 2, MapCase::Cube},            {BITMAP_RGBA, 8, ConvertRgbToCube, 216, MapCase::Cube},
      {BITMAP_GREY, 16, ConvertIndex8, 256, MapCase::Own},         {BITMAP_BGR, 16, ConvertBgr24, 0, MapCase::NoPalette},
      {BITMAP_RGB, 24, ConvertRgbToBgr24, 0, MapCase::NoPalette},  {BITMAP_MONO, 24, ConvertBits1, 2, MapCase::Own},
      {BITMAP_INDEXED, 32, ConvertIndex8, 256, MapCase::Own},      {BITMAP_BGRA, 32, ConvertBgr24, 0, MapCase::NoPalette},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " depth " << c.depth);
    Open(640, 480, c.depth);
    Picture picture(c.type, 20, 10, Pattern);
    DisplayMap map;
    DisplayMapInit(window, &map);
    EXPECT_GE(map.bufferBytes, size_t(768 * 256));
    // The buffer has only two formats: 8 bits on palette screens, 24 bits on 16, 24 and 32 bit
    // screens alike.
    EXPECT_EQ(map.info.bmiHeader.biBitCount, c.depth <= 8 ? 8 : 24);
    ASSERT_EQ(DisplayMapPrepare(window, &map, &picture.bitmap, 40, 20, MAP_BUILD_PALETTE), 1);
    EXPECT_EQ(map.convert, c.routine);
    EXPECT_EQ(int(map.info.bmiHeader.biClrUsed), c.coloursUsed);
    if (c.palette == MapCase::Cube) {
      EXPECT_EQ(map.palette, cubePalette);
    }
    if (c.palette == MapCase::NoPalette) {
      EXPECT_EQ(map.palette, nullptr);
    }
    if (c.palette == MapCase::Own) {
      ASSERT_NE(map.palette, nullptr);
      ASSERT_NE(map.palette, cubePalette);
      PALETTEENTRY entries[256];
      // A return of 256 means the palette has all its entries, even for a case that uses only 2;
      // the flags are then checked on the used ones alone.
      ASSERT_EQ(GetPaletteEntries(map.palette, 0, 256, entries), 256u);
      for (int i = 0; i < c.coloursUsed; ++i) ASSERT_EQ(entries[i].peFlags, PC_NOCOLLAPSE) << i;
    }
    // Runs the chosen routine over the full 40 x 20 display area, twice the picture's size, so it
    // has to work with the buffer and tables that DisplayMapPrepare set up.
    map.convert(&map, 0, 0, 40, 20);
    // Preparing again deletes the old own palette; freeing deletes the last one.
    ASSERT_EQ(DisplayMapPrepare(window, &map, &picture.bitmap, 20, 10, MAP_BUILD_PALETTE), 1);
    DisplayMapFree(&map);
    Close();
  }
}

TEST(FrameFit, SizesOnA1024By768Screen) {
  // The tighter side sets the scale and the other is cut to a whole number: 700 x 1500 is bound by
  // its height, 700 * 768 / 1500 = 358.4, giving 358. 1025 x 100 gives 99.9 and so 99. For 100000
  // x 1 the height would come to 0 and is held at 1.
  struct Case {
    int pw, ph, fitWindow, fitted, width, height;
  } cases[] = {
      {2000, 1000, 0, 1, 1024, 512}, {700, 1500, 0, 1, 358, 768}, {320, 240, 1, 1, 1024, 768},
      {1024, 768, 0, 0, 0, 0},       {320, 240, 0, 0, 0, 0},     {1025, 100, 0, 1, 1024, 99},
      {100000, 1, 0, 1, 1024, 1},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    // The return value tells whether the picture is scaled at all. One that already fits is
    // enlarged only when fitWindow is set, so 320 x 240 appears with both answers.
    EXPECT_EQ(FrameFitSize(c.pw, c.ph, 1024, 768, c.fitWindow, &w, &h), c.fitted) << c.pw << "x" << c.ph;
    if (!c.fitted) continue;
    EXPECT_EQ(w, c.width) << c.pw << "x" << c.ph;
    EXPECT_EQ(h, c.height) << c.pw << "x" << c.ph;
  }
}

// The section and the record are released separately, because a record may come without a section.
// Null is accepted, so callers can pass a frame that was not made.
void DeleteFrame(DisplayBitmap* frame) {
  if (!frame) return;
  if (frame->handle) DeleteObject(frame->handle);
  std::free(frame);
}

// A picture on the heap, as FrameBuild takes it with ownership.
Bitmap* HeapPicture(uint16_t type, int width, int height, int (*byte)(int, int, int), uint16_t flags) {
  auto* bitmap = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));
  // The heap record takes over this picture's pixel buffer. Its pointer must be cleared before the
  // function returns, or the destructor would free memory the returned record still points to.
  Picture made(type, width, height, byte, flags);
  *bitmap = made.bitmap;
  made.bitmap.pixels = nullptr;  // handed on with the record
  return bitmap;
}

TEST_F(OnScreen, FramesFittedToTheScreen) {
  // On an 8-bit screen the frame has 24 bits only when the picture is scaled with frame mode 1.
  // Scaled with mode 0, or left at its own size as 300 x 200 is, it has 8.
  struct Case {
    int depth, pw, ph, fitWindow, frameMode, width, height, bitsPerPixel;
  } cases[] = {
      {32, 2000, 1000, 0, 1, 1024, 512, 24}, {32, 700, 1500, 0, 0, 358, 768, 24}, {16, 320, 240, 1, 1, 1024, 768, 24},
      {8, 2000, 1000, 0, 1, 1024, 512, 24},  {8, 2000, 1000, 0, 0, 1024, 512, 8}, {24, 1024, 768, 0, 1, 1024, 768, 24},
      {8, 300, 200, 0, 1, 300, 200, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " depth " << c.depth << " frame mode " << c.frameMode);
    Open(1024, 768, c.depth);
    FrameView view{window, c.fitWindow, c.frameMode, 1.0f};
    DisplayBitmap* frame = FrameBuild(&view, HeapPicture(BITMAP_BGR, c.pw, c.ph, Flat, BITMAP_BOTTOM_UP), 1);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->handle, nullptr);
    EXPECT_EQ(frame->width, c.width);
    EXPECT_EQ(frame->height, c.height);
    EXPECT_EQ(frame->bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(frame->bytesPerLine, DeviceBitmapRowBytes(c.width, c.bitsPerPixel));
    BITMAP info{};
    ASSERT_NE(GetObjectA(frame->handle, sizeof info, &info), 0);
    EXPECT_EQ(info.bmBitsPixel, c.bitsPerPixel);
    // Windows reports the memory address of a DIB section here, so equality shows that the frame's
    // bits and handle belong to the same section.
    EXPECT_EQ(info.bmBits, frame->bits);
    if (c.bitsPerPixel == 24) {  // a flat picture stays flat, smoothed or not
      const uint8_t* p = SectionLine(*frame, c.height / 2) + 3 * (c.width / 2);
      EXPECT_NEAR(p[0], 200, 1);
      EXPECT_NEAR(p[1], 100, 1);
      EXPECT_NEAR(p[2], 50, 1);
    }
    DeleteFrame(frame);
    Close();
  }
}

// A view names the area it shows frames in; pictures are fitted to that
// area, not to the screen, on both ways of building.
TEST_F(OnScreen, FramesFittedToTheAreaTheyAreShownIn) {
  // The area is 500 x 300. For 320 x 240 the scales are 1.5625 across and 1.25 down, and the
  // smaller gives 400 x 300. For 800 x 200 the width decides: 0.625 gives 500 x 125.
  struct Case {
    int pw, ph, fitWindow, frameMode, width, height;
  } cases[] = {
      {320, 240, 1, 1, 400, 300}, {320, 240, 1, 0, 400, 300}, {800, 600, 0, 1, 400, 300},
      {800, 200, 0, 0, 500, 125}, {320, 240, 0, 1, 320, 240},
  };
  // The screen is larger than the area on purpose: 800 x 600 would fit it unscaled, so a frame of
  // 400 x 300 can only come from fitting to the area.
  Open(1024, 768, 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " fit window " << c.fitWindow);
    FrameView view{window, c.fitWindow, c.frameMode, 1.0f, 500, 300};
    DisplayBitmap* frame = FrameBuild(&view, HeapPicture(BITMAP_BGR, c.pw, c.ph, Flat, BITMAP_BOTTOM_UP), 1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, c.width);
    EXPECT_EQ(frame->height, c.height);
    DeleteFrame(frame);
  }
}

// An unscaled picture is converted straight into the section: its bytes must
// be exactly the routine's, row for row, upright.
TEST_F(OnScreen, ScreenSizedPictureConvertedTheDirectWay) {
  Open(1024, 768, 32);
  // With flags 0 memory row 0 is the top line, so picture row `line` is compared with SectionLine,
  // which counts from the other end of the section.
  Picture picture(BITMAP_BGR, 1024, 768, Pattern);
  FrameView view{window, 0, 0, 1.0f};
  DisplayBitmap* frame = FrameBuild(&view, &picture.bitmap, 0);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->width, 1024);
  ASSERT_EQ(frame->bitsPerPixel, 24);
  for (int line = 0; line < 768; line += 17)
    ASSERT_EQ(std::memcmp(SectionLine(*frame, line), picture.bitmap.pixels + line * picture.bitmap.bytesPerLine, 3 * 1024),
              0)
        << line;
  EXPECT_NE(picture.bitmap.pixels, nullptr);  // not owned: left alone
  DeleteFrame(frame);
}

TEST_F(OnScreen, EightBitFrameWithTheCubeOnAnEightBitScreen) {
  Open(1024, 768, 8);
  for (uint16_t flags : {uint16_t(0), BITMAP_BOTTOM_UP}) {
    Picture picture(BITMAP_BGR, 37, 21, Pattern, flags);
    FrameView view{window, 0, 1, 1.0f};
    DisplayBitmap* frame = FrameBuild(&view, &picture.bitmap, 0);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->bitsPerPixel, 8);
    // DIB rows are padded to a multiple of four bytes, so 37 one-byte pixels take 40. The index
    // sums below rely on this number.
    ASSERT_EQ(frame->bytesPerLine, 40);
    // The section's colour table is the cube: each pixel reads back as its cube colour.
    HDC dc = CreateCompatibleDC(nullptr);
    // GetPixel reads through the device context, so the section has to be selected first; the
    // colour then comes from the section's own table and not from the palette of a window.
    HGDIOBJ old = SelectObject(dc, frame->handle);
    for (int i = 0; i < 37; i += 3) {
      const int index = frame->bits[(frame->height - 1) * 40 + i];  // top line
      const PALETTEENTRY cube = CubeColour(index);
      EXPECT_EQ(GetPixel(dc, i, 0), RGB(cube.peRed, cube.peGreen, cube.peBlue)) << i;
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the old object
    // goes back before DeleteFrame runs.
    SelectObject(dc, old);
    DeleteDC(dc);
    // Display row j shows memory row j of the picture; the dither runs at (i, j).
    for (int j = 0; j < 21; ++j)
      for (int i = 0; i < 37; ++i) {
        const uint8_t* p = picture.bitmap.pixels + j * picture.bitmap.bytesPerLine + 3 * i;
        // With the flag set, picture and section are both bottom-up and their rows match. Without
        // it picture row 0 is the top line, which the section keeps in row 20.
        const int memoryRow = flags ? j : 20 - j;
        // ExpectedCube takes red, green, blue, the reverse of the byte order in memory. Its dither
        // position is the picture's memory row j in both row orders, not the line on the screen.
        ASSERT_EQ(frame->bits[memoryRow * 40 + i], ExpectedCube(p[2], p[1], p[0], i, j)) << i << "," << j;
      }
    DeleteFrame(frame);
  }
}

TEST_F(OnScreen, GreyFrameOnASixteenBitScreenIsExpandedTo24Bits) {
  Open(1024, 768, 16);
  Picture picture(BITMAP_GREY, 30, 9, Pattern);
  FrameView view{window, 0, 0, 1.0f};
  DisplayBitmap* frame = FrameBuild(&view, &picture.bitmap, 0);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->bitsPerPixel, 24);
  for (int line = 0; line < 9; ++line)
    for (int i = 0; i < 30; ++i) {
      // The grey rows are padded from 30 to 32 bytes, so rows are stepped by bytesPerLine and not
      // by the width.
      const uint8_t v = picture.bitmap.pixels[line * picture.bitmap.bytesPerLine + i];
      const uint8_t* p = SectionLine(*frame, line) + 3 * i;
      ASSERT_EQ(p[0], v);
      ASSERT_EQ(p[1], v);
      ASSERT_EQ(p[2], v);
    }
  DeleteFrame(frame);
}

// Adding 0.5 rounds to the nearest value, since the cast cuts off the fraction. With gamma 0.5 the
// exponent is 2: 200 becomes 156.9 and so 157, 50 becomes 9.8 and so 10.
int GammaOf(int v, double gamma) { return int(std::pow(v / 255.0, 1.0 / gamma) * 255.0 + 0.5); }

TEST_F(OnScreen, ConvertedWayScalesThenCopiesIntoTheSection) {
  struct Case {
    int depth;
    uint16_t type;
  } cases[] = {{32, BITMAP_BGR}, {24, BITMAP_GREY}, {8, BITMAP_BGR}, {8, BITMAP_GREY}, {16, BITMAP_MONO}, {8, BITMAP_MONO}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " depth " << c.depth);
    Open(640, 480, c.depth);
    Picture picture(c.type, 10, 6, Pattern);
    void* bits = nullptr;
    // The width grows by 2.5 and the height by 2, so columns repeat unevenly and rows evenly.
    // Gamma 0.5 darkens the middle values, which shows that it was applied.
    HBITMAP section = DeviceBitmapCreate(window, &picture.bitmap, 25, 12, &bits, 0.5f);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    const int bpp = DeviceBitmapBitsPerPixel(c.type, c.depth);
    const int rowBytes = DeviceBitmapRowBytes(25, bpp);
    for (int line = 0; line < 12; ++line)
      for (int i = 0; i < 25; ++i) {
        const uint8_t* src = picture.bitmap.pixels + (line * 6 / 12) * picture.bitmap.bytesPerLine;
        const uint8_t* out = static_cast<uint8_t*>(bits) + (11 - line) * rowBytes;
        // Whole-number division picks the source column without blending: i 0 to 2 show column 0,
        // i 3 and 4 show column 1, i 5 shows column 2.
        const int x = i * 10 / 25;
        // Gamma is left out of the expected value because black and white, 0 and 255, map to
        // themselves. Bits are read from the most significant end: pixel 9 is bit 6 of byte 1.
        if (c.type == BITMAP_MONO) {
          const int white = (src[x / 8] >> (7 - x % 8)) & 1;
          if (bpp == 1) {
            ASSERT_EQ((out[i / 8] >> (7 - i % 8)) & 1, white) << i << "," << line;
          } else {
            ASSERT_EQ(out[3 * i], white ? 255 : 0) << i << "," << line;
          }
          continue;
        }
        // A grey picture has one sample per pixel, used here as all three colours, so the checks
        // below serve both types.
        const int blue = c.type == BITMAP_GREY ? src[x] : src[3 * x], green = c.type == BITMAP_GREY ? src[x] : src[3 * x + 1],
                  red = c.type == BITMAP_GREY ? src[x] : src[3 * x + 2];
        if (bpp == 8) {
          // Gamma goes onto the samples before they are reduced to the cube, and the dither
          // follows the output position (i, line), not the source pixel. Another order would give
          // other indices.
          ASSERT_EQ(out[i], ExpectedCube(GammaOf(red, 0.5), GammaOf(green, 0.5), GammaOf(blue, 0.5), i, line))
              << i << "," << line;
        } else {
          ASSERT_EQ(out[3 * i], GammaOf(blue, 0.5)) << i << "," << line;
          ASSERT_EQ(out[3 * i + 2], GammaOf(red, 0.5)) << i << "," << line;
        }
      }
    DeleteObject(section);
    Close();
  }
}

TEST_F(OnScreen, SectionsThatCannotBeMadeAreNeverWritten) {
  Open(1024, 768, 32);
  Picture picture(BITMAP_BGR, 4, 4, Pattern);
  // Starts as a non-null value, so the null checked below can come only from the call having
  // cleared it.
  void* bits = reinterpret_cast<void*>(uintptr_t(1));
  // At 3 bytes per pixel this would take 14.7 thousand million bytes, more than a 32-bit size can
  // express.
  EXPECT_EQ(DeviceBitmapCreate(window, &picture.bitmap, 70000, 70000, &bits, 1.0f), nullptr);
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(DeviceBitmapCreate(window, nullptr, 4, 4, &bits, 1.0f), nullptr);
  // A picture the routines cannot read gets no section, and its frame none either.
  Bitmap* unusable = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));
  *unusable = picture.bitmap;
  unusable->bytesPerLine = 5;  // shorter than four 3-byte pixels
  EXPECT_EQ(DeviceBitmapCreate(window, unusable, 4, 4, &bits, 1.0f), nullptr);
  // The buffer still belongs to `picture`, whose destructor frees it; only the heap record is
  // freed at the end. The new size is larger than the screen, so the build has to fit it in both
  // frame modes.
  unusable->pixels = nullptr;
  unusable->width = 40000;
  unusable->height = 40000;
  for (int frameMode : {0, 1}) {
    FrameView view{window, 0, frameMode, 1.0f};
    DisplayBitmap* frame = FrameBuild(&view, unusable, 0);
    // FrameBuild returns a record even when no section could be made. Code that uses a frame has
    // to look at handle or bits, not only at the record, and still has to free it.
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->handle, nullptr);
    EXPECT_EQ(frame->bits, nullptr);
    EXPECT_EQ(frame->width, 0);
    EXPECT_EQ(frame->height, 0);
    DeleteFrame(frame);
  }
  std::free(unusable);
}

TEST_F(OnScreen, FrameStretchAppliesGammaToTheFrame) {
  Open(1024, 768, 32);
  Picture picture(BITMAP_BGR, 16, 16, Flat, BITMAP_BOTTOM_UP);
  for (float gamma : {1.0f, 0.5f, 0.0f}) {
    SCOPED_TRACE(gamma);
    FrameView view{window, 1, 1, gamma};
    DisplayBitmap* frame = FrameBuild(&view, &picture.bitmap, 0);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width, 768);
    const uint8_t* p = SectionLine(*frame, 300) + 3 * 400;
    // Gamma 1 changes nothing and values up to 0.01 count as switched off. GammaOf must not be
    // called with 0, where 1 / gamma has no value.
    const bool on = gamma > 0.01f && gamma != 1.0f;
    EXPECT_EQ(p[0], on ? GammaOf(200, gamma) : 200);
    EXPECT_EQ(p[2], on ? GammaOf(50, gamma) : 50);
    DeleteFrame(frame);
  }
}

}  // namespace

namespace {

// The sizes are compared first, so memcmp reads only when both buffers have the same length. It
// covers row padding too; handles and addresses may differ.
bool SameFrame(const DisplayBitmap* a, const DisplayBitmap* b) {
  return a->width == b->width && a->height == b->height && a->bitsPerPixel == b->bitsPerPixel &&
         a->bytesPerLine == b->bytesPerLine &&
         std::memcmp(a->bits, b->bits, size_t(a->bytesPerLine) * size_t(a->height)) == 0;
}

}  // namespace

// Frames made ahead (any thread) are the frames FrameBuild makes, smoothed
// or converted, with gamma or without; pictures they cannot serve get none.
TEST_F(OnScreen, FramesMadeAheadAreTheFramesBuiltOnTheWindow) {
  // The last three cases expect no frame ahead: scaling with frame mode 0 and gamma 1, a picture
  // kept at its size on an 8-bit screen, and a grey one in frame mode 0. The 8-bit screen with a
  // scaled picture in mode 1 does get one.
  struct Case {
    int depth, pw, ph, fitWindow, frameMode;
    float gamma;
    uint16_t type;
    bool ahead;
  } cases[] = {
      {32, 2000, 1000, 0, 1, 1.0f, BITMAP_BGR, true},   {32, 2000, 1000, 0, 1, 1.6f, BITMAP_BGR, true},
      {24, 320, 240, 1, 1, 1.0f, BITMAP_BGR, true},     {16, 800, 600, 0, 0, 0.7f, BITMAP_BGR, true},
      {32, 1024, 768, 0, 1, 1.0f, BITMAP_BGR, true},    {8, 2000, 1000, 0, 1, 1.0f, BITMAP_BGR, true},
      {32, 2000, 1000, 0, 0, 1.0f, BITMAP_BGR, false},  {8, 300, 200, 0, 1, 1.0f, BITMAP_BGR, false},
      {32, 300, 200, 0, 0, 1.0f, BITMAP_GREY, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " depth " << c.depth << " frame mode " << c.frameMode
                                    << " gamma " << c.gamma);
    Open(1024, 768, c.depth);
    Picture picture(c.type, c.pw, c.ph, Pattern, BITMAP_BOTTOM_UP);
    FrameView view{window, c.fitWindow, c.frameMode, c.gamma};
    const FrameScreen screen = FrameScreenOf(window);
    HDC compatible = CreateCompatibleDC(nullptr);
    DisplayBitmap* ahead = FrameBuildAhead(&view, screen, &picture.bitmap, compatible);
    // Deleted before the frame is compared, so a frame made ahead must not depend on the device
    // context it was made with.
    DeleteDC(compatible);
    ASSERT_EQ(ahead != nullptr, c.ahead);
    // The 0 leaves the picture with the test, which is needed because the same pixels have already
    // served FrameBuildAhead and are freed by `picture`.
    DisplayBitmap* built = FrameBuild(&view, &picture.bitmap, 0);
    ASSERT_NE(built, nullptr);
    if (ahead) {
      EXPECT_TRUE(SameFrame(ahead, built));
    }
    DeleteFrame(ahead);
    DeleteFrame(built);
    Close();
  }
}

// A frame prepared for a picture is its frame only when it was made with the
// facts and screen the build meets; it is used up either way (deleted when
// not taken, which the sanitizer run would see go wrong).
TEST_F(OnScreen, APreparedFrameServesOnlyWithItsFacts) {
  Open(1024, 768, 32);
  Picture picture(BITMAP_BGR, 2000, 1000, Pattern, BITMAP_BOTTOM_UP);
  const FrameView view{window, 0, 1, 1.0f};
  const FrameScreen screen = FrameScreenOf(window);
  FrameView brighter = view;
  brighter.gamma = 1.5f;
  FrameView smaller = view;
  smaller.areaWidth = 640, smaller.areaHeight = 480;
  // Each refused case changes one fact, gamma, area or screen depth, while the build below keeps
  // using `view` on the 32-bit screen.
  const struct {
    const char* what;
    FrameView madeFor;
    FrameScreen madeOn;
    bool taken;
  } cases[] = {
      {"the same facts", view, screen, true},
      {"another gamma", brighter, screen, false},
      {"another area", smaller, screen, false},
      {"another screen depth", view, FrameScreen{screen.width, screen.height, 16}, false},
  };
  HDC compatible = CreateCompatibleDC(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FramePrepared prepared{FrameBuildAhead(&c.madeFor, c.madeOn, &picture.bitmap, compatible), c.madeFor, c.madeOn};
    ASSERT_NE(prepared.frame, nullptr);
    // Kept because FrameBuild clears prepared.frame. The address is only compared afterwards and
    // must not be read through, since a frame that was not taken has been deleted.
    const DisplayBitmap* made = prepared.frame;
    DisplayBitmap* built = FrameBuild(&view, &picture.bitmap, 0, &prepared);
    EXPECT_EQ(prepared.frame, nullptr) << "used up";
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built == made, c.taken);
    DeleteFrame(built);
  }
  FramePrepared unused{FrameBuildAhead(&view, screen, &picture.bitmap, compatible), view, screen};
  EXPECT_EQ(FrameBuild(nullptr, &picture.bitmap, 0, &unused), nullptr);
  EXPECT_EQ(unused.frame, nullptr) << "used up without a view too";
  DeleteDC(compatible);
}
