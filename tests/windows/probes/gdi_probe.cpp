// Drawing the player relies on, into memory: fills, blits, stretches in
// both modes (enlarging, reducing, from part of a picture, from an 8-bit
// picture), palettes and text extents. Everything lands in DIB sections
// whose bytes are written out, so no screen is read.
//   vorlix-gdi-probe OUT.txt
#include <cstdio>
#include <cstring>
#include <vector>

#include "probe_output.h"

namespace {

// Runs a fixed series of GDI calls and records their results in the file named on the command
// line. main selects one small section into a memory DC and passes it along: the drawing steps
// clear it, draw and dump its bytes, while Palettes and Text use the same DC only for palette
// state and measuring. A Clear has to come before each picture, or pixels of the previous one
// would stay in the record. GDI objects are selected out of their DC before they are deleted.
constexpr int W = 48, H = 32;

struct Target {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  // The bitmap the DC held before ours; it goes back in at the end so that `bitmap` is no longer
  // selected when it is deleted.
  HGDIOBJ previous = nullptr;
  unsigned char* bits = nullptr;
};

void Clear(Target& t) {
  RECT all{0, 0, W, H};
  // Pixels that a call leaves alone appear as 0A141E in the dump, so they can be told from black
  // ones that it wrote.
  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  FillRect(t.dc, &all, brush);
  DeleteObject(brush);
}

void Fill(HDC dc, RECT r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// A bottom-up 24-bit picture whose every pixel is told apart from its neighbours.
struct Picture {
  int width, height;
  std::vector<unsigned char> bytes;
  BITMAPINFO info{};
  Picture(int w, int h) : width(w), height(h), bytes(size_t(probe::RowBytes24(w)) * h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Rows are padded to a multiple of 4 bytes: 7 pixels take 21 bytes, so the next row starts
        // at 24.
        unsigned char* p = &bytes[size_t(y) * probe::RowBytes24(w) + 3 * x];
        // Blue ramps from 0 to 255 across, green does so from the bottom row up, and red cycles
        // through 0, 100 and 200. At width 7, x = 3 gives 3 * 255 / 6 = 127. The divisor becomes 1
        // for a single column or row, where w - 1 or h - 1 would be zero.
        p[0] = (unsigned char)(x * 255 / (w > 1 ? w - 1 : 1));
        p[1] = (unsigned char)(y * 255 / (h > 1 ? h - 1 : 1));
        p[2] = (unsigned char)(((x + y) % 3) * 100);
      }
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  }
};

void Stretches(Target& t, int mode, const char* modeName) {
  // The destination rectangle comes before the source one. Each destination fits into 48 by 32, so
  // nothing here is clipped; "uneven" scales by 3.1 across and 1.7 down.
  struct Case {
    const char* name;
    int sourceWidth, sourceHeight;
    int dx, dy, dw, dh, sx, sy, sw, sh;
  } cases[] = {
      {"enlarge", 7, 5, 1, 1, 20, 13, 0, 0, 7, 5},
      {"reduce", 40, 30, 2, 2, 13, 9, 0, 0, 40, 30},
      {"part", 7, 5, 3, 2, 12, 9, 2, 1, 4, 3},
      {"same-size", 9, 6, 4, 4, 9, 6, 0, 0, 9, 6},
      {"uneven", 10, 10, 0, 0, 31, 17, 0, 0, 10, 10},
  };
  for (const Case& c : cases) {
    Picture picture(c.sourceWidth, c.sourceHeight);
    Clear(t);
    SetStretchBltMode(t.dc, mode);
    StretchDIBits(t.dc, c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, picture.bytes.data(), &picture.info,
                  DIB_RGB_COLORS, SRCCOPY);
    char name[64];
    std::snprintf(name, sizeof name, "stretch-%s-%s", modeName, c.name);
    probe::Pixels(name, t.bits, W, H);
  }
}

// An 8-bit picture with a colour table of four colours.
struct IndexedPicture {
  // BITMAPINFO declares room for one colour only, so this lays out the same header with a full
  // table behind it, and bitmapInfo() casts it back.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  std::vector<unsigned char> bytes;
  IndexedPicture(int w, int h) : bytes(size_t((w + 3) / 4 * 4) * h) {
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 8, BI_RGB, 0, 0, 0, 4, 0};
    // RGBQUAD stores blue first, so these are red, green, blue and a muted fourth colour. The
    // header's colour count of 4 matches them, and the indices below stay within 0 to 3.
    const RGBQUAD colours[4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {200, 150, 100, 0}};
    std::memcpy(info.colours, colours, sizeof colours);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) bytes[size_t(y) * ((w + 3) / 4 * 4) + x] = (unsigned char)((x + 2 * y) % 4);
  }
  const BITMAPINFO* bitmapInfo() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
};

void Palettes(HDC memory) {
  struct {
    WORD version, count;
    PALETTEENTRY entries[216];
  } logical{0x300, 216, {}};
  // The index is read as three base-6 digits, each scaled by 51: entry 43 is 1, 1, 1 and gives
  // (51, 51, 51), while 215 is 5, 5, 5 and gives white.
  for (int i = 0; i < 216; ++i)
    logical.entries[i] = PALETTEENTRY{BYTE(i / 36 * 51), BYTE(i / 6 % 6 * 51), BYTE(i % 6 * 51), PC_NOCOLLAPSE};
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
  probe::Value("palette-made", {palette != nullptr});
  PALETTEENTRY back[256] = {};
  // More entries are asked for than the palette has, so the returned count is part of what is
  // recorded.
  probe::Value("palette-entries", {long(GetPaletteEntries(palette, 0, 256, back)), back[215].peRed,
                                   back[215].peGreen, back[215].peBlue, back[215].peFlags, back[43].peRed,
                                   back[43].peGreen, back[43].peBlue});
  HPALETTE previous = SelectPalette(memory, palette, FALSE);
  probe::Value("palette-select-gives-default", {previous == GetStockObject(DEFAULT_PALETTE)});
  probe::Value("palette-realize-memory", {long(RealizePalette(memory))});
  // This also takes our palette out of the DC, which has to happen before it is deleted.
  HPALETTE again = SelectPalette(memory, previous, FALSE);
  probe::Value("palette-select-back", {again == palette});
  DeleteObject(palette);

  HDC screen = GetDC(nullptr);
  PALETTEENTRY system[256] = {};
  probe::Value("screen-caps", {long(GetDeviceCaps(screen, BITSPIXEL)), long(GetDeviceCaps(screen, HORZRES)),
                               long(GetDeviceCaps(screen, VERTRES)),
                               long((GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0)});
  probe::Value("system-palette-entries", {long(GetSystemPaletteEntries(screen, 0, 256, system))});
  ReleaseDC(nullptr, screen);
}

void Text(HDC memory) {
  LOGFONTA face{};
  face.lfHeight = -24;
  face.lfWeight = FW_NORMAL;
  face.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(face.lfFaceName, "DejaVu Sans");
  HFONT font = CreateFontIndirectA(&face);
  HGDIOBJ previous = SelectObject(memory, font);
  // Without DT_NOPREFIX a single & marks the character after it and is not drawn itself, and &&
  // stands for one &. "prefix-spaced" and "prefix-kept" measure the same text under both rules.
  struct Case {
    const char* name;
    const char* text;
    UINT format;
  } cases[] = {
      {"line", "Hello, Vorlix", DT_SINGLELINE | DT_NOPREFIX},
      {"empty", "", DT_SINGLELINE | DT_NOPREFIX},
      {"two-lines", "one\ntwo words", DT_NOPREFIX},
      {"prefix", "&File", DT_SINGLELINE},
      {"prefix-doubled", "Tom && Jerry", DT_SINGLELINE},
      {"prefix-spaced", "Tom & Jerry", DT_SINGLELINE},
      {"prefix-last", "Jerry&", DT_SINGLELINE},
      {"prefix-kept", "Tom & Jerry", DT_SINGLELINE | DT_NOPREFIX},
  };
  for (const Case& c : cases) {
    // DT_CALCRECT draws nothing and writes the measured extent back into this rectangle, which
    // starts empty at a corner away from the origin.
    RECT r{10, 20, 10, 20};
    const int height = DrawTextA(memory, c.text, -1, &r, c.format | DT_CALCRECT);
    char name[64];
    std::snprintf(name, sizeof name, "text-extent-%s", c.name);
    probe::Value(name, {long(r.left), long(r.top), long(r.right), long(r.bottom), long(height)});
  }
  SelectObject(memory, previous);
  DeleteObject(font);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !(probe::Out() = std::fopen(argv[1], "w"))) return 2;
  Target t;
  t.bitmap = probe::Section24(W, H, &t.bits);
  t.dc = CreateCompatibleDC(nullptr);
  t.previous = SelectObject(t.dc, t.bitmap);

  Clear(t);
  Fill(t.dc, RECT{5, 4, 20, 12}, RGB(255, 0, 0));
  Fill(t.dc, RECT{30, 10, 25, 20}, RGB(0, 255, 0));  // right before left: nothing
  // Right and bottom edges are exclusive, so clipping leaves 3 by 3 pixels of this one at the top
  // left, and 4 by 4 of the next at the bottom right.
  Fill(t.dc, RECT{-5, -5, 3, 3}, RGB(0, 0, 255));
  Fill(t.dc, RECT{44, 28, 60, 40}, RGB(255, 255, 0));
  probe::Pixels("fill", t.bits, W, H);

  unsigned char* sourceBits = nullptr;
  HBITMAP source = probe::Section24(16, 12, &sourceBits);
  HDC sourceDc = CreateCompatibleDC(nullptr);
  HGDIOBJ sourcePrevious = SelectObject(sourceDc, source);
  Picture pattern(16, 12);
  // A plain copy works because the section and the picture share the same size, bottom-up row
  // order and padding.
  std::memcpy(sourceBits, pattern.bytes.data(), pattern.bytes.size());
  Clear(t);
  BitBlt(t.dc, 2, 3, 12, 8, sourceDc, 1, 2, SRCCOPY);
  BitBlt(t.dc, 40, 25, 16, 12, sourceDc, 0, 0, SRCCOPY);  // past the destination's corner
  probe::Pixels("bitblt", t.bits, W, H);
  Clear(t);
  // Columns -4 to 15 and rows -2 to 13 are asked of a 16 by 12 source, so 4 columns on the left
  // and 2 rows each at top and bottom have no source pixel.
  BitBlt(t.dc, 20, 4, 20, 16, sourceDc, -4, -2, SRCCOPY);  // partly outside the source
  probe::Pixels("bitblt-outside-source", t.bits, W, H);
  SelectObject(sourceDc, sourcePrevious);
  DeleteObject(source);

  Stretches(t, COLORONCOLOR, "coloroncolor");
  Stretches(t, HALFTONE, "halftone");

  IndexedPicture indexed(6, 4);
  Clear(t);
  // The stretch mode stays with the DC, and the last Stretches call left it at HALFTONE.
  SetStretchBltMode(t.dc, COLORONCOLOR);
  StretchDIBits(t.dc, 1, 1, 12, 8, 0, 0, 6, 4, indexed.bytes.data(), indexed.bitmapInfo(), DIB_RGB_COLORS, SRCCOPY);
  probe::Pixels("stretch-8-bit", t.bits, W, H);
  void* indexedBits = nullptr;
  HBITMAP indexedSection = CreateDIBSection(nullptr, indexed.bitmapInfo(), DIB_RGB_COLORS, &indexedBits, nullptr, 0);
  std::memcpy(indexedBits, indexed.bytes.data(), indexed.bytes.size());
  HDC indexedDc = CreateCompatibleDC(nullptr);
  HGDIOBJ indexedPrevious = SelectObject(indexedDc, indexedSection);
  Clear(t);
  BitBlt(t.dc, 3, 3, 6, 4, indexedDc, 0, 0, SRCCOPY);
  probe::Pixels("bitblt-8-bit", t.bits, W, H);
  SelectObject(indexedDc, indexedPrevious);
  DeleteDC(indexedDc);
  DeleteObject(indexedSection);

  Palettes(t.dc);
  Text(t.dc);

  SelectObject(t.dc, t.previous);
  DeleteDC(t.dc);
  DeleteDC(sourceDc);
  DeleteObject(t.bitmap);
  std::fclose(probe::Out());
  return 0;
}
