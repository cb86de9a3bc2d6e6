// Fonts and DrawTextA: face names resolved to installed fonts of the same
// kind, the two height conventions, measuring several lines, measure equal
// to the drawn extent, opaque and transparent backgrounds, clipping,
// anti-aliasing by device, Windows-1252 text.
#include <fstream>
#include <iterator>
#include <set>

#include "gdi/embedded_fonts.h"
#include "support.h"

using namespace gdi_test;

namespace {

// Creates logical fonts, measures and draws text with them on white bitmaps, and checks sizes,
// covered pixels and the font file chosen. A page takes over the font handed to it, keeps it
// selected while it lives and deletes it at the end; a font used without a page must be deleted by
// its test. Measuring only computes a rectangle, while the ink search scans the pixels really
// drawn, so comparing the two ties layout to drawing. A face name too long for the structure is
// cut short.
HFONT Font(const char* face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = PROOF_QUALITY;
  std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
  return CreateFontIndirectA(&lf);
}

// A white 32-bit DIB with a font selected.
struct Page {
  // The page takes ownership of the font. The white fill is what inked() counts as empty, so it
  // must come before any drawing.
  Page(int w, int h, HFONT f, int bits = 32) : dib(w, h, bits, true, {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0)}), font(f) {
    FillDc(dib.dc, RECT{0, 0, w, h}, RGB(255, 255, 255));
    old = SelectObject(dib.dc, font);
  }
  // The font can be deleted only once it is no longer selected, and the DC must still exist at
  // that point; the dib member is destroyed after this body.
  ~Page() {
    SelectObject(dib.dc, old);
    DeleteObject(font);
  }
  // Starting from an empty rectangle at the origin, right and bottom come back as width and
  // height. Ampersands are treated as mnemonic marks, since DT_NOPREFIX is not given.
  RECT measure(const char* text) {
    RECT r{0, 0, 0, 0};
    DrawTextA(dib.dc, text, -1, &r, DT_CALCRECT);
    return r;
  }
  // The smallest rectangle holding every pixel that is not white.
  RECT inked() {
    // Starts inside out so that the first inked pixel sets every side; a blank page returns it
    // unchanged. Right and bottom are exclusive: a single pixel at (3, 4) gives (3,4)-(4,5).
    RECT b{dib.width, dib.height, 0, 0};
    for (int y = 0; y < dib.height; ++y)
      for (int x = 0; x < dib.width; ++x)
        if (GetPixel(dib.dc, x, y) != RGB(255, 255, 255))
          b = RECT{std::min(b.left, LONG(x)), std::min(b.top, LONG(y)), std::max(b.right, LONG(x + 1)),
                   std::max(b.bottom, LONG(y + 1))};
    return b;
  }
  DibDc dib;
  HFONT font;
  HGDIOBJ old;
};

// A font that cannot be resolved yields a readable word, so the comparison fails with a clear
// message instead of reading an empty result.
std::string Family(HFONT font) {
  vorlix::GdiFaceInfo info;
  return vorlix::GdiResolveFont(font, &info) ? info.family : std::string("(none)");
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT& r) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "(%d,%d)-(%d,%d)", int(r.left), int(r.top), int(r.right), int(r.bottom));
  return buffer;
}

}  // namespace

TEST(Fonts, WindowsFaceNamesResolveToInstalledFontsOfTheSameKind) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {{"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Verdana", "DejaVu Sans"},
               {"Courier New", "Liberation Mono"}};
  for (const Case& c : cases) {
    HFONT f = Font(c.face, -16);
    EXPECT_EQ(Family(f), c.family) << c.face;
    DeleteObject(f);
  }
  for (const char* mono : {"Courier", "Courier New"}) {  // fixed pitch, whichever face it lands on
    Page page(200, 40, Font(mono, -16));
    SIZE narrow, wide;
    GetTextExtentPoint32A(page.dib.dc, "iiii", 4, &narrow);
    GetTextExtentPoint32A(page.dib.dc, "WWWW", 4, &wide);
    EXPECT_EQ(narrow.cx, wide.cx) << mono;
    // Without this, a font that measured everything as zero would pass the equality above.
    EXPECT_GT(narrow.cx, 0) << mono;
  }
}

// The table's faces are built in, in their real styles, so captions look
// the same on any machine; other installed faces come through fontconfig.
TEST(Fonts, TableFacesAreBuiltInAndOtherInstalledFacesComeFromFontconfig) {
  // Besides the plain names, the cases cover a name in lower case, an empty name, and a family
  // asked for by its own name rather than a Windows one.
  struct Case {
    const char* face;
    LONG weight;
    BYTE italic;
    const char* family;
    bool builtIn;
  } cases[] = {{"Arial", FW_BOLD, 1, "Liberation Sans", true},
               {"times new roman", FW_NORMAL, 1, "Liberation Serif", true},
               {"Courier", FW_BOLD, 0, "Liberation Mono", true},
               {"Verdana", FW_NORMAL, 0, "DejaVu Sans", true},
               {"Liberation Serif", FW_BOLD, 0, "Liberation Serif", true},
               {"", FW_NORMAL, 0, "Liberation Sans", true},
               {"DejaVu Sans Mono", FW_NORMAL, 0, "DejaVu Sans Mono", false},
               {"DejaVu Serif", FW_BOLD, 0, "DejaVu Serif", false}};
  for (const Case& c : cases) {
    HFONT f = Font(c.face, -16, c.weight, c.italic);
    vorlix::GdiFaceInfo info;
    ASSERT_TRUE(vorlix::GdiResolveFont(f, &info)) << c.face;
    EXPECT_EQ(info.family, c.family) << c.face;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(info.file.rfind("(built in) ", 0) == 0, c.builtIn) << c.face << ": " << info.file;
    // Built-in faces must supply bold and italic as real styles. For the other faces nothing is
    // claimed about synthesis.
    EXPECT_FALSE(c.builtIn && (info.syntheticBold || info.syntheticItalic)) << c.face;
    DeleteObject(f);
  }
}

// Each built-in face inflates to exactly the font file it was made from.
TEST(Fonts, BuiltInFacesAreTheInstalledFilesByteForByte) {
  // With an empty table the loop below would check nothing and still pass.
  ASSERT_GT(vorlix::kEmbeddedFaceCount, 0u);
  for (size_t i = 0; i < vorlix::kEmbeddedFaceCount; ++i) {
    const vorlix::EmbeddedFace& face = vorlix::kEmbeddedFaces[i];
    const std::vector<uint8_t>* bytes = vorlix::EmbeddedFaceBytes(face);
    ASSERT_NE(bytes, nullptr) << face.file;
    // The family name picks the folder. Both folder macros must be string literals, because they
    // are joined to the slash at compile time.
    std::ifstream in(std::string(face.family).rfind("DejaVu", 0) == 0 ? VORLIX_DEJAVU_DIR "/" + std::string(face.file)
                                                                     : VORLIX_LIBERATION_DIR "/" + std::string(face.file),
                     std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened gives an empty vector, which then fails to match the font's bytes.
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared as a plain condition so that a mismatch does not print whole font files.
    EXPECT_TRUE(*bytes == file) << face.file;
    EXPECT_EQ(vorlix::EmbeddedFaceBytes(face), bytes) << "inflated once";
    // The lookup must return this very table entry, so no two entries may share family, weight and
    // slant.
    EXPECT_EQ(vorlix::FindEmbeddedFace(face.family, face.bold, face.italic), &face);
  }
  EXPECT_EQ(vorlix::FindEmbeddedFace("DejaVu Sans Mono", false, false), nullptr);
}

TEST(Fonts, HeightsFollowTheLogicalFontConvention) {
  for (LONG cell : {12, 20, 33}) {
    // A positive height asks for the whole character cell, which is also the height of one
    // measured line.
    Page page(100, 60, Font("Arial", cell));
    EXPECT_NEAR(page.measure("Hg").bottom, cell, 1) << "cell " << cell;
  }
  // A negative height asks for the em size, so the measured cell comes out larger: for 20 it must
  // be 21 to 25.
  Page em(100, 60, Font("Arial", -20));
  LONG cell = em.measure("Hg").bottom;
  EXPECT_GT(cell, 20);  // the cell adds the internal leading
  EXPECT_LT(cell, 26);
}

TEST(Fonts, BoldAndItalicChangeTheGlyphs) {
  Page regular(300, 40, Font("Arial", -20)), bold(300, 40, Font("Arial", -20, FW_BOLD)),
      italic(300, 40, Font("Arial", -20, FW_NORMAL, 1));
  EXPECT_GT(bold.measure("Vorlix slides").right, regular.measure("Vorlix slides").right);
  RECT r{0, 0, 300, 40};
  DrawTextA(regular.dib.dc, "Il", -1, &r, DT_NOCLIP);
  DrawTextA(italic.dib.dc, "Il", -1, &r, DT_NOCLIP);
  // The images are expected to differ, so this comparison writes its pictures even in a passing
  // run; the cleanup then removes them.
  EXPECT_FALSE(SameImage(Capture(regular.dib.dc, 300, 40), Capture(italic.dib.dc, 300, 40), "italic-differs"));
}

TEST(DrawText, MeasuresSeveralLines) {
  Page page(400, 200, Font("Arial", -16));
  RECT one = page.measure("Short");
  RECT wide = page.measure("A much longer line");
  // A line feed, a carriage return with line feed, and a lone carriage return each count as one
  // break. The width is that of the longest line, wherever it stands.
  for (const char* text : {"Short\nA much longer line", "Short\r\nA much longer line", "A much longer line\rShort"}) {
    RECT both = page.measure(text);
    EXPECT_EQ(both.bottom, 2 * one.bottom) << text;
    EXPECT_EQ(both.right, wide.right) << text;
  }
  // The empty line between two breaks takes a full line's height.
  EXPECT_EQ(page.measure("a\n\nb").bottom, 3 * one.bottom);
  EXPECT_EQ(page.measure("").bottom, one.bottom) << "empty text is one line high";
  EXPECT_EQ(page.measure("").right, 0);
  // Measuring keeps left and top and sets only right and bottom. The return value is the text
  // height, not the bottom coordinate.
  RECT placed{30, 40, 0, 0};
  EXPECT_EQ(DrawTextA(page.dib.dc, "Short", -1, &placed, DT_CALCRECT), one.bottom);
  EXPECT_EQ(placed.right, 30 + one.right);
  EXPECT_EQ(placed.bottom, 40 + one.bottom);
}

// Without DT_NOPREFIX an ampersand is a mnemonic mark and takes no room.
TEST(DrawText, MnemonicAmpersandsTakeNoRoom) {
  Page page(400, 200, Font("Arial", -16));
  struct Case {
    const char* text;
    // The expected visible text. A doubled ampersand shows one; a single one before a space
    // vanishes and leaves both spaces; one at the very end stays.
    const char* drawn;
  } cases[] = {{"&File", "File"}, {"Tom && Jerry", "Tom & Jerry"}, {"Tom & Jerry", "Tom  Jerry"}, {"Jerry&", "Jerry&"}};
  for (const Case& c : cases) {
    RECT plain{0, 0, 0, 0};
    // DT_NOPREFIX makes the ampersands in the reference text count as ordinary characters.
    DrawTextA(page.dib.dc, c.drawn, -1, &plain, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(page.measure(c.text).right, plain.right) << c.text;
  }
}

// What DT_CALCRECT measures is exactly what OPAQUE drawing covers, for
// faces, sizes and styles whose glyphs overhang their advances.
TEST(DrawText, OpaqueDrawingCoversExactlyTheMeasuredRectangle) {
  struct Case {
    const char* face;
    LONG height, weight;
    BYTE italic;
    const char* text;
  } cases[] = {{"Arial", -16, FW_NORMAL, 0, "Caption text"},     {"Times New Roman", -23, FW_BOLD, 1, "Wavy flight f"},
               {"Courier New", 18, FW_NORMAL, 0, "two\nlines jj"}, {"Verdana", -12, FW_BOLD, 0, "j\r\nVery long second"},
               {"Arial", -40, FW_NORMAL, 1, "Tf"}};
  for (const Case& c : cases) {
    Page page(500, 200, Font(c.face, c.height, c.weight, c.italic));
    RECT m = page.measure(c.text);
    // A red background makes every covered pixel differ from white, so inked() returns the filled
    // area, not just the glyphs.
    SetBkMode(page.dib.dc, OPAQUE);
    SetBkColor(page.dib.dc, RGB(255, 0, 0));
    SetTextColor(page.dib.dc, RGB(0, 0, 0));
    // The rectangle is far larger than the text and even the page, so it cannot limit what is
    // drawn; only its corner at (17, 11) matters.
    RECT at{17, 11, 17 + 1000, 11 + 1000};
    DrawTextA(page.dib.dc, c.text, -1, &at, DT_NOCLIP | DT_LEFT | DT_TOP);
    RECT expected{17 + m.left, 11 + m.top, 17 + m.right, 11 + m.bottom};
    EXPECT_TRUE(Same(page.inked(), expected)) << c.face << " " << c.text << ": drew " << Show(page.inked())
                                              << ", measured " << Show(expected);
  }
}

TEST(DrawText, OpaqueFillsEachLineCellAndTransparentLeavesTheBackground) {
  Page page(300, 100, Font("Arial", -16));
  RECT m = page.measure("ab\nA longer line");
  LONG line = m.bottom / 2;
  SetBkColor(page.dib.dc, RGB(255, 0, 0));
  SetTextColor(page.dib.dc, RGB(0, 0, 0));
  RECT at{0, 0, 300, 100};
  // No background mode has been set on this page, so the test relies on a new DC being opaque.
  DrawTextA(page.dib.dc, "ab\nA longer line", -1, &at, DT_NOCLIP);
  RECT first = page.measure("ab");
  EXPECT_EQ(GetPixel(page.dib.dc, first.right - 1, 1), RGB(255, 0, 0));     // inside the first cell
  EXPECT_EQ(GetPixel(page.dib.dc, first.right + 2, 1), RGB(255, 255, 255));  // past it, on the first line
  EXPECT_EQ(GetPixel(page.dib.dc, m.right - 1, line + 1), RGB(255, 0, 0));
  Page clear(300, 100, Font("Arial", -16));
  SetBkMode(clear.dib.dc, TRANSPARENT);
  // Transparent drawing should ignore this colour; it is set so that a background filled by
  // mistake shows as red.
  SetBkColor(clear.dib.dc, RGB(255, 0, 0));
  SetTextColor(clear.dib.dc, RGB(0, 0, 255));
  DrawTextA(clear.dib.dc, "ab\nA longer line", -1, &at, DT_NOCLIP);
  Image drawn = Capture(clear.dib.dc, 300, 100);
  int white = 0, red = 0;
  // Blue text blended onto white keeps red and green equal, so a pixel with full red and no green
  // can come only from the background colour.
  for (COLORREF c : drawn.pixels) white += c == RGB(255, 255, 255), red += GetGValue(c) == 0 && GetRValue(c) == 255;
  EXPECT_EQ(red, 0);
  EXPECT_GT(white, 300 * 100 - m.right * m.bottom);  // most of the text box kept its background
  RECT ink = clear.inked();
  EXPECT_TRUE(ink.left >= 0 && ink.top >= 0 && ink.right <= m.right && ink.bottom <= m.bottom) << Show(ink);
}

TEST(DrawText, ClipsToTheRectangleUnlessToldNotTo) {
  for (UINT flags : {UINT(0), UINT(DT_NOCLIP)}) {
    Page page(300, 60, Font("Arial", -20));
    SetBkMode(page.dib.dc, TRANSPARENT);
    // Only 35 by 10 pixels, less than the text needs both ways, so clipping has something to cut.
    RECT r{5, 5, 40, 15};
    DrawTextA(page.dib.dc, "Clipped caption", -1, &r, flags);
    RECT ink = page.inked();
    if (flags == DT_NOCLIP)
      EXPECT_GT(ink.right, 40);
    else
      EXPECT_TRUE(ink.left >= 5 && ink.top >= 5 && ink.right <= 40 && ink.bottom <= 15) << Show(ink);
  }
}

TEST(DrawText, AntialiasedOnTrueColourPlainOnThePaletteDevice) {
  // Counts the distinct colours shown: two mean plain glyphs on their background, more mean
  // blended edges.
  auto colours = [](HDC dc, int w, int h) {
    std::set<COLORREF> seen;
    for (COLORREF c : Capture(dc, w, h).pixels) seen.insert(c);
    return seen.size();
  };
  Page page(200, 40, Font("Arial", -20));
  SetBkMode(page.dib.dc, TRANSPARENT);
  RECT r{0, 0, 200, 40};
  DrawTextA(page.dib.dc, "Smooth", -1, &r, DT_NOCLIP);
  EXPECT_GT(colours(page.dib.dc, 200, 40), 4u);
  // The 8-bit screen draws through the shared system palette, so it is put back to its starting
  // state first.
  vorlix::GdiResetSystemPalette();
  ScreenSurface screen(200, 40, 8);
  FillDc(screen.dc, r, RGB(255, 255, 255));
  HFONT f = Font("Arial", -20);
  HGDIOBJ old = SelectObject(screen.dc, f);
  SetBkMode(screen.dc, TRANSPARENT);
  DrawTextA(screen.dc, "Smooth", -1, &r, DT_NOCLIP);
  EXPECT_EQ(colours(screen.dc, 200, 40), 2u);
  // The font is released from the DC before it is deleted; the screen itself goes at the end of
  // the test.
  SelectObject(screen.dc, old);
  DeleteObject(f);
}

TEST(DrawText, ReadsTextAsWindows1252) {
  Page page(200, 40, Font("Arial", -20));
  SIZE euro, e, c1, unknown;
  GetTextExtentPoint32A(page.dib.dc, "\x80", 1, &euro);   // the euro sign
  GetTextExtentPoint32A(page.dib.dc, "\xE9", 1, &e);      // e acute
  GetTextExtentPoint32A(page.dib.dc, "\x9C", 1, &c1);     // oe ligature
  GetTextExtentPoint32A(page.dib.dc, "\x81", 1, &unknown);  // undefined: kept as U+0081
  EXPECT_GT(euro.cx, 0);
  // The ligature must be wider than the accented letter, which shows that byte 0x9C was read as a
  // Windows-1252 character with a glyph of its own.
  EXPECT_GT(c1.cx, e.cx);
  RECT r{0, 0, 200, 40};
  SetBkMode(page.dib.dc, TRANSPARENT);
  DrawTextA(page.dib.dc, "\x80", 1, &r, DT_NOCLIP);
  // A blank page would give a right edge of 0, so this proves that the sign left ink.
  EXPECT_GT(page.inked().right, 0);
  (void)unknown;
}
