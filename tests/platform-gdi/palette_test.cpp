// Palettes and the 8-bit device: the static colours, foreground and
// background realisation, nearest-colour mapping, and the view's two ways
// of putting a dithered picture on an 8-bit screen (tiles through
// StretchDIBits, frames through BitBlt) landing on exactly the cube colours.
#include "support.h"

using namespace gdi_test;

namespace {

// Plain numbers used as handles, with no window behind them. The query set in SetUp calls kActive
// the foreground window and any other handle background.
HWND const kActive = reinterpret_cast<HWND>(uintptr_t(0x1000));
HWND const kInactive = reinterpret_cast<HWND>(uintptr_t(0x2000));

class PaletteTest : public ::testing::Test {
 protected:
  // The system palette and the foreground query are shared by the whole process, so each test
  // starts from a known state and TearDown puts both back for the tests after it.
  void SetUp() override {
    vorlix::GdiResetSystemPalette();
    vorlix::GdiSetForegroundQuery([](HWND w) { return w == kActive; });
  }
  void TearDown() override {
    vorlix::GdiSetForegroundQuery(nullptr);
    vorlix::GdiResetSystemPalette();
  }
  // For 8-bit screens only: on deeper ones GetSystemPaletteEntries returns 0 and the check in here
  // fails.
  std::vector<PALETTEENTRY> System(HDC dc) {
    std::vector<PALETTEENTRY> e(256);
    EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 256, e.data()), 256u);
    return e;
  }
};

COLORREF Entry(const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

// Entry i is CubeColour(i), so a pixel value in a picture with this table is also the number of
// its cube colour.
std::vector<COLORREF> CubeTable() {
  std::vector<COLORREF> t;
  for (int i = 0; i < 216; ++i) t.push_back(CubeColour(i));
  return t;
}

}  // namespace

TEST_F(PaletteTest, StartsWithTheTwentyStaticColours) {
  ScreenSurface screen(4, 4, 8);
  std::vector<PALETTEENTRY> e = System(screen.dc);
  EXPECT_EQ(Entry(e[0]), RGB(0, 0, 0));
  EXPECT_EQ(Entry(e[7]), RGB(192, 192, 192));
  EXPECT_EQ(Entry(e[249]), RGB(255, 0, 0));
  EXPECT_EQ(Entry(e[255]), RGB(255, 255, 255));
  // The static colours sit at both ends, 0 to 9 and 246 to 255. The 236 entries between them are
  // free for palettes and start out black.
  for (int i = 10; i < 246; ++i) EXPECT_EQ(Entry(e[size_t(i)]), RGB(0, 0, 0)) << i;
  PALETTEENTRY few[10];
  // Ten entries from 250 would run past the end, so only the six up to 255 are returned.
  EXPECT_EQ(GetSystemPaletteEntries(screen.dc, 250, 10, few), 6u);
}

TEST_F(PaletteTest, ColoursTakeTheNearestSystemColour) {
  ScreenSurface screen(4, 1, 8);
  struct Case {
    COLORREF asked, shown;
  } cases[] = {{RGB(250, 10, 10), RGB(255, 0, 0)},
               {RGB(200, 200, 200), RGB(192, 192, 192)},
               {RGB(20, 20, 20), RGB(0, 0, 0)},
               {RGB(130, 126, 129), RGB(128, 128, 128)}};
  for (const Case& c : cases) {
    FillDc(screen.dc, RECT{0, 0, 4, 1}, c.asked);
    EXPECT_EQ(GetPixel(screen.dc, 2, 0), c.shown);
    // Looks at the stored index itself: the system entry it names must have the red of the colour
    // shown.
    EXPECT_EQ(vorlix::SystemPaletteEntries()[screen.surface.top[2]].peRed, GetRValue(c.shown));
  }
}

TEST_F(PaletteTest, ForegroundRealisationPlacesEveryCubeColour) {
  for (BYTE flags : {BYTE(0), BYTE(PC_NOCOLLAPSE)}) {
    vorlix::GdiResetSystemPalette();
    ScreenSurface screen(216, 1, 8, kActive);
    HPALETTE cube = CubePalette(flags);
    SelectPalette(screen.dc, cube, FALSE);
    EXPECT_EQ(RealizePalette(screen.dc), 216u);
    std::vector<PALETTEENTRY> e = System(screen.dc);
    // Without PC_NOCOLLAPSE an entry may share an equal static colour, such as black or white, and
    // later ones move up. Positions are therefore checked only with the flag, colours in both
    // rounds.
    if (flags == PC_NOCOLLAPSE) {  // every entry gets its own, in order
      for (int i = 0; i < 216; ++i) EXPECT_EQ(Entry(e[size_t(10 + i)]), CubeColour(i)) << i;
    }
    for (int i = 0; i < 216; ++i) FillDc(screen.dc, RECT{i, 0, i + 1, 1}, CubeColour(i));
    for (int i = 0; i < 216; ++i) ASSERT_EQ(GetPixel(screen.dc, i, 0), CubeColour(i)) << "flags " << int(flags) << " entry " << i;
    DeleteObject(cube);
  }
}

// The view selects the cube palette without realising it; the active window's
// palette is realised in the foreground all the same.
TEST_F(PaletteTest, BothViewPathsShowExactCubeColours) {
  ScreenSurface screen(216, 3, 8, kActive);
  HPALETTE cube = CubePalette(0);
  SelectPalette(screen.dc, cube, FALSE);
  // Tiles: an 8-bit bottom-up buffer with the cube as its colour table.
  Info info(216, 1, 8, CubeTable());
  std::vector<uint8_t> tile(216);
  for (int i = 0; i < 216; ++i) tile[size_t(i)] = uint8_t(i);
  SetStretchBltMode(screen.dc, COLORONCOLOR);
  StretchDIBits(screen.dc, 0, 0, 216, 1, 0, 0, 216, 1, tile.data(), info.get(), DIB_RGB_COLORS, SRCCOPY);
  // Frames: an 8-bit DIB section with the cube table, and a 24-bit one.
  DibDc frame8(216, 1, 8, true, CubeTable()), frame24(216, 1, 24);
  for (int i = 0; i < 216; ++i) {
    frame8.row(0)[i] = uint8_t(i);
    COLORREF c = CubeColour(i);
    // 24-bit pixels are stored blue first, then green, then red.
    frame24.row(0)[3 * i] = GetBValue(c), frame24.row(0)[3 * i + 1] = GetGValue(c), frame24.row(0)[3 * i + 2] = GetRValue(c);
  }
  BitBlt(screen.dc, 0, 1, 216, 1, frame8.dc, 0, 0, SRCCOPY);
  BitBlt(screen.dc, 0, 2, 216, 1, frame24.dc, 0, 0, SRCCOPY);
  // Row 0 holds the tiles, row 1 the 8-bit frame and row 2 the 24-bit one, so the path number in a
  // failure tells which copy went wrong.
  for (int y = 0; y < 3; ++y)
    for (int i = 0; i < 216; ++i) ASSERT_EQ(GetPixel(screen.dc, i, y), CubeColour(i)) << "path " << y << " entry " << i;
  DeleteObject(cube);
}

TEST_F(PaletteTest, BackgroundPalettesTakeOnlyFreeEntries) {
  // Two screens on one system palette: what is realised through either shows up in the entries of
  // both.
  ScreenSurface active(4, 1, 8, kActive), inactive(4, 1, 8, kInactive);
  // The flag gives the cube entries 10 to 225, which makes 226 the first free one for the
  // background palette below.
  HPALETTE cube = CubePalette(PC_NOCOLLAPSE);
  SelectPalette(active.dc, cube, FALSE);
  // LOGPALETTE already includes one entry, so this leaves room for four, of which three are used.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  lp->palPalEntry[0] = PALETTEENTRY{1, 2, 3, 0};
  lp->palPalEntry[1] = PALETTEENTRY{51, 102, 153, 0};  // a cube colour: shared, no new entry
  lp->palPalEntry[2] = PALETTEENTRY{7, 8, 9, 0};
  HPALETTE few = CreatePalette(lp);
  SelectPalette(inactive.dc, few, FALSE);
  RealizePalette(inactive.dc);
  std::vector<PALETTEENTRY> e = System(active.dc);
  for (int i = 0; i < 216; ++i) EXPECT_EQ(Entry(e[size_t(10 + i)]), CubeColour(i));
  EXPECT_EQ(Entry(e[226]), RGB(1, 2, 3));
  // The shared cube colour used up no entry, so the third colour comes directly after the first.
  EXPECT_EQ(Entry(e[227]), RGB(7, 8, 9));
  FillDc(inactive.dc, RECT{0, 0, 1, 1}, RGB(7, 8, 9));
  EXPECT_EQ(GetPixel(inactive.dc, 0, 0), RGB(7, 8, 9));
  // Forced to the background, even the active window's palette evicts nothing.
  SelectPalette(active.dc, few, TRUE);
  RealizePalette(active.dc);
  EXPECT_EQ(Entry(System(active.dc)[10]), CubeColour(0));
  // Realised in the foreground, it starts afresh after the static colours.
  SelectPalette(active.dc, few, FALSE);
  // Selecting was enough, with no RealizePalette call, because this window is in the foreground.
  e = System(active.dc);
  EXPECT_EQ(Entry(e[10]), RGB(1, 2, 3));
  // With the cube gone there is nothing left to share, so this colour now takes an entry of its
  // own. Entry 13 is black again because the rest of the cube was cleared.
  EXPECT_EQ(Entry(e[11]), RGB(51, 102, 153));
  EXPECT_EQ(Entry(e[12]), RGB(7, 8, 9));
  EXPECT_EQ(Entry(e[13]), RGB(0, 0, 0));
  DeleteObject(cube);
  DeleteObject(few);
}

TEST_F(PaletteTest, DeeperScreensLeaveTheSystemPaletteAlone) {
  ScreenSurface screen(4, 1, 32, kActive);
  HPALETTE cube = CubePalette(PC_NOCOLLAPSE);
  SelectPalette(screen.dc, cube, FALSE);
  // No entries are mapped on a 32-bit screen, and the fill below shows its colour exactly instead
  // of the nearest palette one.
  EXPECT_EQ(RealizePalette(screen.dc), 0u);
  PALETTEENTRY system[256];
  EXPECT_EQ(GetSystemPaletteEntries(screen.dc, 0, 256, system), 0u) << "a true-colour screen has no system palette";
  FillDc(screen.dc, RECT{0, 0, 4, 1}, RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(screen.dc, 0, 0), RGB(1, 2, 3));
  DeleteObject(cube);
}

TEST_F(PaletteTest, PaletteRecordsAndEntries) {
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
  // A well-formed record but for its version: 0x200, where the palette accepted above has 0x300.
  LOGPALETTE bad{0x200, 1, {{1, 2, 3, 0}}};
  EXPECT_EQ(CreatePalette(&bad), nullptr);
  HPALETTE cube = CubePalette(PC_NOCOLLAPSE);
  // With no buffer and a count of 0, the call returns the number of entries.
  EXPECT_EQ(GetPaletteEntries(cube, 0, 0, nullptr), 216u);
  PALETTEENTRY e[4];
  // Only 214 and 215 are left of the four asked for, so e[1] is the last entry and e[2] and e[3]
  // must not be read.
  EXPECT_EQ(GetPaletteEntries(cube, 214, 4, e), 2u);
  EXPECT_EQ(RGB(e[1].peRed, e[1].peGreen, e[1].peBlue), CubeColour(215));
  EXPECT_EQ(e[1].peFlags, PC_NOCOLLAPSE);
  WORD count = 0;
  // For a palette, GetObjectA yields just the entry count, as a WORD.
  EXPECT_EQ(GetObjectA(cube, sizeof count, &count), int(sizeof count));
  EXPECT_EQ(count, 216);
  DeleteObject(cube);
}
