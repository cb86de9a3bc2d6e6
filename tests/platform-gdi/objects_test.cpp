// DIB sections, handles and device-context state: what CreateDIBSection
// makes of each header, GetObjectA, selection, stale handles, leaks, fills.
#include <algorithm>
#include <cstring>

#include "support.h"

using namespace gdi_test;

TEST(DibSection, DescribesEachFormat) {
  struct Case {
    int width, height, bits;
    // Rows are padded to a multiple of 4 bytes: 13 pixels take 2 bytes at 1 bit, padded to 4, and
    // 39 bytes at 24 bits, padded to 40. 33 pixels at 1 bit need 5 bytes, so 8.
    LONG rowBytes;
  } cases[] = {{13, 5, 1, 4}, {13, -5, 8, 16}, {13, 5, 24, 40}, {13, 5, 32, 52}, {33, 2, 1, 8}};
  for (const Case& c : cases) {
    Info info(c.width, c.height, c.bits, c.bits <= 8 ? std::vector<COLORREF>{RGB(0, 0, 0), RGB(255, 255, 255)}
                                                       : std::vector<COLORREF>{});
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr) << c.bits;
    ASSERT_NE(bits, nullptr);
    BITMAP b{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof b, &b), int(sizeof b));
    EXPECT_EQ(b.bmWidth, c.width);
    // A negative height in the header, as in the 8-bit case, is still reported as a positive one:
    // -5 gives 5.
    EXPECT_EQ(b.bmHeight, std::abs(c.height));
    EXPECT_EQ(b.bmWidthBytes, c.rowBytes);
    EXPECT_EQ(b.bmBitsPixel, c.bits);
    EXPECT_EQ(b.bmBits, bits);
    std::memset(bits, 0xFF, size_t(c.rowBytes) * size_t(std::abs(c.height)));  // all of it is ours to write
    EXPECT_TRUE(DeleteObject(bitmap));
  }
}

TEST(DibSection, RefusesHeadersItCannotHonour) {
  struct Case {
    const char* what;
    // Each case spoils the header of an otherwise plain 8x8 picture of 24 bits, so the refusal
    // comes from that change. The absurd size would need 60000 * 3 * 60000 = 10.8 billion bytes,
    // more than 32 bits can count.
    void (*spoil)(BITMAPINFOHEADER&);
  } cases[] = {
      {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
      {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
      {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }},
      {"4 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 4; }},
      {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
      {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -3; }},
      {"no height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
      {"absurd size", [](BITMAPINFOHEADER& h) { h.biWidth = 60000, h.biHeight = 60000; }},
  };
  for (const Case& c : cases) {
    Info info(8, 8, 24);
    c.spoil(info.get()->bmiHeader);
    // Starts out non-null, so the check below proves that a refused call clears the pointer.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << c.what;
    EXPECT_EQ(bits, nullptr) << c.what;
    std::vector<uint8_t> pixels(64 * 3);
    ScreenSurface screen(8, 8, 32);
    // StretchDIBits has to turn down the same headers, reporting 0 lines.
    EXPECT_EQ(StretchDIBits(screen.dc, 0, 0, 8, 8, 0, 0, 8, 8, pixels.data(), info.get(), DIB_RGB_COLORS, SRCCOPY), 0)
        << c.what;
  }
}

TEST(Handles, StaleAndWrongHandlesDoNothing) {
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  ASSERT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(brush));
  ScreenSurface screen(4, 4, 32);
  RECT all{0, 0, 4, 4};
  // The deleted brush must neither draw nor crash: the fill reports 0 and the pixel keeps its
  // initial black.
  EXPECT_EQ(FillRect(screen.dc, &all, brush), 0);
  EXPECT_EQ(GetPixel(screen.dc, 0, 0), RGB(0, 0, 0));
  HBRUSH other = CreateSolidBrush(RGB(9, 9, 9));  // may reuse the slot: still a different handle
  EXPECT_NE(other, brush);
  EXPECT_EQ(FillRect(reinterpret_cast<HDC>(other), &all, other), 0);  // a brush is not a DC
  // Made-up values of several shapes go through different calls, and each call has to report
  // failure by its own return value.
  EXPECT_EQ(SelectObject(screen.dc, reinterpret_cast<HGDIOBJ>(0x12345678)), nullptr);
  EXPECT_EQ(GetObjectA(reinterpret_cast<HANDLE>(uintptr_t(0xDEAD0001)), 0, nullptr), 0);
  EXPECT_FALSE(BitBlt(screen.dc, 0, 0, 1, 1, reinterpret_cast<HDC>(uintptr_t(0x20001)), 0, 0, SRCCOPY));
  DeleteObject(other);
}

TEST(Handles, ThousandsCreatedAndDeletedLeaveNothing) {
  {  // the stock objects a DC falls back on exist from first use on
    DibDc warm(2, 2, 24);
    SelectObject(warm.dc, SelectObject(warm.dc, GetStockObject(DEFAULT_GUI_FONT)));
    for (int i = 0; i <= DEFAULT_GUI_FONT; ++i) GetStockObject(i);
  }
  // Counted once warm is gone and the stock objects exist, so that objects created on first use
  // are not taken for leaks in the final comparison.
  size_t before = vorlix::GdiLiveHandles();
  for (int i = 0; i < 3000; ++i) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Alternates between 8 and 24 bits. Its DC and bitmap go at the end of each round, so the
    // final count covers them as well.
    DibDc dib(16, 16, i % 2 ? 24 : 8, true, {RGB(0, 0, 0), RGB(255, 0, 0)});
    HBRUSH brush = CreateSolidBrush(RGB(i, 0, 0));
    LOGFONTA lf{};
    lf.lfHeight = -12;
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dib.dc, font);
    RECT r{0, 0, 16, 16};
    // Text is drawn in only six of the 3000 rounds (0, 500, up to 2500), enough to include
    // whatever drawing with a font creates.
    if (i % 500 == 0) DrawTextA(dib.dc, "x", 1, &r, DT_NOCLIP);
    // The font leaves the DC before it is deleted, so its deletion is not that of an object still
    // in use.
    SelectObject(dib.dc, old);
    HPALETTE palette = CubePalette(0);
    ASSERT_TRUE(DeleteObject(brush));
    ASSERT_TRUE(DeleteObject(font));
    ASSERT_TRUE(DeleteObject(palette));
    ASSERT_TRUE(DeleteDC(dc));
  }
  EXPECT_EQ(vorlix::GdiLiveHandles(), before);
}

TEST(Handles, BitmapDeletedWhileSelectedLivesUntilReleased) {
  DibDc dib(4, 4, 32);
  FillDc(dib.dc, RECT{0, 0, 4, 4}, RGB(10, 20, 30));
  EXPECT_TRUE(DeleteObject(dib.bitmap));
  EXPECT_EQ(GetPixel(dib.dc, 1, 1), RGB(10, 20, 30));  // still drawing into it
  // The handle is dead at once, although the pixels live on for the DC that still has them
  // selected.
  EXPECT_EQ(GetObjectA(dib.bitmap, sizeof(BITMAP), nullptr), 0);
  dib.bitmap = nullptr;  // freed when the DC lets go (ASan checks that it is)
}

TEST(DeviceContext, SelectionReturnsThePreviousObject) {
  Info info(2, 2, 24);
  // The caller may pass null for the pixel pointer when it has no use for the address.
  HBITMAP bitmap = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  // A new memory DC already holds a bitmap. It has to be kept, as selecting it again is how the
  // section is taken out of the DC.
  HGDIOBJ initial = SelectObject(a, bitmap);
  ASSERT_NE(initial, nullptr);
  // This also releases the section from a, without which b could not select it next.
  EXPECT_EQ(SelectObject(a, initial), bitmap);
  HGDIOBJ initialB = SelectObject(b, bitmap);
  EXPECT_NE(initialB, nullptr);
  // b still holds the section here, so a refuses it and goes on with its initial bitmap.
  EXPECT_EQ(SelectObject(a, bitmap), nullptr);  // a bitmap lives in one DC at a time
  HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
  HGDIOBJ stockBrush = SelectObject(a, brush);
  EXPECT_EQ(stockBrush, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(a, stockBrush), brush);
  DeleteObject(brush);
  // The setters return the previous value, so the first call on each setting also pins the default
  // of a fresh DC: BLACKONWHITE, layout 0, OPAQUE, black text and white background.
  EXPECT_EQ(SetStretchBltMode(b, HALFTONE), BLACKONWHITE);
  EXPECT_EQ(SetStretchBltMode(b, COLORONCOLOR), HALFTONE);
  EXPECT_EQ(GetStretchBltMode(b), COLORONCOLOR);
  EXPECT_EQ(SetLayout(b, LAYOUT_BITMAPORIENTATIONPRESERVED), 0u);
  EXPECT_EQ(GetLayout(b), DWORD(LAYOUT_BITMAPORIENTATIONPRESERVED));
  EXPECT_EQ(SetBkMode(b, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetTextColor(b, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(SetBkColor(b, RGB(1, 2, 3)), RGB(255, 255, 255));
  // A memory DC created from no other DC reports the depth and size of the screen.
  vorlix::ScreenFacts facts = vorlix::ScreenGetFacts();
  EXPECT_EQ(GetDeviceCaps(b, BITSPIXEL), facts.bitsPerPixel);
  EXPECT_EQ(GetDeviceCaps(b, HORZRES), facts.width);
  EXPECT_EQ(GetDeviceCaps(b, VERTRES), facts.height);
  // The section is taken out of b first, so that the DeleteObject at the end deletes a bitmap no
  // DC holds.
  SelectObject(b, initialB);
  DeleteDC(a);
  DeleteDC(b);
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(DeviceContext, LayoutFlagChangesNothingDrawn) {
  DibDc plain(6, 4, 24), flagged(6, 4, 24);
  SetLayout(flagged.dc, LAYOUT_BITMAPORIENTATIONPRESERVED);
  Info info(6, 4, 24);
  // Six pixels of 3 bytes pad to 20 bytes a row, so the four rows read 80 of these 96 bytes.
  std::vector<uint8_t> pixels(24 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
  // Both DCs get the same picture and the same fill, and differ only in the layout flag. Comparing
  // them with each other needs no expected image.
  for (DibDc* d : {&plain, &flagged}) {
    StretchDIBits(d->dc, 0, 0, 6, 4, 0, 0, 6, 4, pixels.data(), info.get(), DIB_RGB_COLORS, SRCCOPY);
    FillDc(d->dc, RECT{1, 1, 3, 2}, RGB(9, 8, 7));
  }
  EXPECT_TRUE(SameImage(Capture(plain.dc, 6, 4), Capture(flagged.dc, 6, 4), "layout"));
}

// Right and bottom edges excluded, clipped at the surface and at the DC's clip.
TEST(Fill, CoversLeftTopInclusiveRightBottomExclusive) {
  for (int bits : {1, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    std::vector<COLORREF> colours = {RGB(0, 0, 0), RGB(255, 255, 255)};
    // The 16-bit round draws on the screen surface, and the section made at 32 bits is left
    // unused. In the other rounds it is the screen that stays unused.
    DibDc dib(9, 7, bits == 16 ? 32 : bits, true, colours);
    ScreenSurface screen(9, 7, 16);
    HDC dc = bits == 16 ? screen.dc : dib.dc;
    // Reaches past all four edges, so it must be cut to the surface and still blacken all of it.
    FillDc(dc, RECT{-5, -5, 50, 50}, RGB(0, 0, 0));
    // Covers columns 2 to 4 and rows 1 to 3: column 5 and row 4 are the excluded edges.
    FillDc(dc, RECT{2, 1, 5, 4}, RGB(255, 255, 255));
    Image expected = Blank(9, 7, RGB(0, 0, 0));
    for (int y = 1; y < 4; ++y)
      for (int x = 2; x < 5; ++x) expected.at(x, y) = RGB(255, 255, 255);
    EXPECT_TRUE(SameImage(expected, Capture(dc, 9, 7), "fill-" + std::to_string(bits)));
  }
}

// The wrong way round, a rectangle is filled mirrored: the edge given as
// right (or bottom) is left out, the one given as left (or top) is filled.
TEST(Fill, FillsARectangleGivenTheWrongWayRoundMirrored) {
  DibDc dib(9, 7, 24, true);
  FillDc(dib.dc, RECT{-5, -5, 50, 50}, RGB(0, 0, 0));
  // Left is 5 and right is 2, so columns 3 to 5 are filled: 5 is included and 2 is not. Given the
  // right way round, the same edges would fill columns 2 to 4.
  FillDc(dib.dc, RECT{5, 4, 2, 1}, RGB(255, 255, 255));
  Image expected = Blank(9, 7, RGB(0, 0, 0));
  for (int y = 2; y <= 4; ++y)
    for (int x = 3; x <= 5; ++x) expected.at(x, y) = RGB(255, 255, 255);
  EXPECT_TRUE(SameImage(expected, Capture(dib.dc, 9, 7), "fill-mirrored"));
}

TEST(Fill, StaysInsideTheWindowClipAndMarksTheSurface) {
  vorlix::Surface s;
  s.width = 10, s.height = 10, s.bitsPerPixel = 32, s.stride = 40;
  s.owned.assign(400, 0);
  s.top = s.owned.data();
  vorlix::Region clip(RECT{2, 2, 8, 8});
  // The hole makes the clip more than one rectangle: 36 pixels less 4. A fill that used only its
  // bounds would colour the hole.
  clip.subtract(RECT{4, 4, 6, 6});
  HDC dc = vorlix::DcCreateForSurface(nullptr, &s, POINT{1, 1}, clip);
  // Moved by the origin (1, 1), the rectangle runs from 0 to 21 on the surface and covers all of
  // it, so only the clip shapes the result.
  FillDc(dc, RECT{-1, -1, 20, 20}, RGB(255, 0, 0));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      // Pixels are read from memory, not through the DC, whose clip could hide a stray one. The
      // surface began as zeros, so non-zero means drawn. The clip is in surface coordinates, hence
      // the direct contains(x, y).
      uint32_t v;
      std::memcpy(&v, s.row(y) + 4 * x, 4);
      EXPECT_EQ(v != 0, clip.contains(x, y)) << x << "," << y;
    }
  // The dirty region follows what was drawn, the clip's bounds of 2 to 8, not the larger rectangle
  // asked for.
  EXPECT_EQ(s.dirty.bounds().left, 2);
  EXPECT_EQ(s.dirty.bounds().bottom, 8);
  vorlix::DcDestroy(dc);
}

// Bitmaps made for the 8-bit device hold system palette indices, so copies
// between them and the screen keep the values.
TEST(DeviceContext, CompatibleBitmapsOfThePaletteDeviceKeepIndices) {
  vorlix::GdiResetSystemPalette();
  ScreenSurface screen(6, 2, 8);
  // Writes the indices 246 to 251 straight into the pixels, with no colour matching.
  for (int x = 0; x < 6; ++x) screen.surface.top[x] = uint8_t(246 + x);
  HDC memory = CreateCompatibleDC(screen.dc);
  HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, 6, 1);
  BITMAP b{};
  GetObjectA(bitmap, sizeof b, &b);
  EXPECT_EQ(b.bmBitsPixel, 8);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, 6, 1, screen.dc, 0, 0, SRCCOPY);
  // The values go from row 0 to the bitmap and back to row 1, so checking row 1 tests both copies.
  BitBlt(screen.dc, 0, 1, 6, 1, memory, 0, 0, SRCCOPY);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(screen.surface.row(1)[x], 246 + x);
  EXPECT_TRUE(GdiFlush());
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

// A converted picture copied into an 8-bit DIB section with the same colour
// table keeps its values: the dithering survives the copy.
TEST(DibSection, SameColourTablesKeepValuesThroughStretchDIBits) {
  std::vector<COLORREF> cube;
  for (int i = 0; i < 216; ++i) cube.push_back(CubeColour(i));
  DibDc section(216, 2, 8, true, cube);
  // The section and the picture share one table. 216 is a multiple of 4, so the rows have no
  // padding and a single memcmp can compare them whole.
  Info info(216, 2, 8, cube);
  std::vector<uint8_t> buffer(216 * 2);
  // 7 shares no factor with 216, so each row runs through all 216 indices.
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = uint8_t((i * 7) % 216);
  StretchDIBits(section.dc, 0, 0, 216, 2, 0, 0, 216, 2, buffer.data(), info.get(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(std::memcmp(section.bits, buffer.data(), buffer.size()), 0);
}

// Large pixel memory released is kept for the next section it can hold; a
// section made from it must still start out all zero, and a larger one must
// not be handed a block too small for it.
TEST(DibSection, LargeMemoryComesBackClearedForSectionsItHolds) {
  auto make = [](int width, int height, void** bits) {
    Info info(width, height, 24);
    return CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, bits, nullptr, 0);
  };
  void* first = nullptr;
  HBITMAP big = make(1500, 1000, &first);
  ASSERT_NE(big, nullptr);
  const size_t bigBytes = vorlix::DibRowBytes(1500, 24) * 1000;
  // Dirties the block, so that bytes left uncleared would show when it is used again.
  std::memset(first, 0xAB, bigBytes);
  ASSERT_TRUE(DeleteObject(big));
  void* second = nullptr;
  HBITMAP smaller = make(1400, 900, &second);
  ASSERT_NE(smaller, nullptr);
  // The same address proves the reuse: 1400x900 needs 3.78 MB and the released block held 4.5 MB.
  // No other section may be made in between, as it could take the block.
  EXPECT_EQ(second, first) << "the released block serves the smaller section";
  const size_t smallBytes = vorlix::DibRowBytes(1400, 24) * 900;
  const auto* p = static_cast<const uint8_t*>(second);
  EXPECT_EQ(std::count(p, p + smallBytes, 0), ptrdiff_t(smallBytes)) << "reused memory is cleared";
  void* third = nullptr;
  // Needs 9 MB, twice what the first block held, so writing all of it would run over the end of a
  // block that was too small.
  HBITMAP larger = make(2000, 1500, &third);
  ASSERT_NE(larger, nullptr);
  std::memset(third, 0xCD, vorlix::DibRowBytes(2000, 24) * 1500);  // all of it is there to write
  EXPECT_TRUE(DeleteObject(smaller));
  EXPECT_TRUE(DeleteObject(larger));
}
