// DrawTextA and the text colours and modes. Text is Windows-1252, turned
// into code points through iconv once per byte value. Lines end at "\r\n",
// "\n" or "\r"; mnemonic ampersands are taken out unless DT_NOPREFIX is
// given (the mnemonic's underline is not drawn). Every line is one cell as
// high as the font (ascent plus descent), even an empty one, and as wide as
// its advances, or its ink where a last glyph overhangs; DT_CALCRECT reports exactly those cells and drawing never goes
// outside them, so what is measured is what is covered. OPAQUE fills each
// line's cell with the background colour first; TRANSPARENT leaves it.
// Glyphs are anti-aliased on screens of more than 256 colours unless the
// font asks for NONANTIALIASED_QUALITY, and plain on palette devices.
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "gdi/dc.h"
#include "gdi/font.h"

using namespace vorlix;

namespace {

// Code points of the 256 byte values; bytes the code page leaves undefined
// keep their own value, as Windows does.
const char32_t* AnsiTable() {
  static char32_t table[256];
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < 256; ++i) table[i] = char32_t(i);
    iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1252");
    if (cd == iconv_t(-1)) return;
    for (int i = 128; i < 256; ++i) {
      char in = char(i);
      uint32_t out = 0;
      char* inPtr = &in;
      char* outPtr = reinterpret_cast<char*>(&out);
      size_t inLeft = 1, outLeft = 4;
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && outLeft == 0) table[i] = char32_t(out);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
  });
  return table;
}

using Line = std::u32string;

// Without DT_NOPREFIX an ampersand marks the next character as a mnemonic
// and is not drawn itself; "&&" stands for one ampersand, and a last "&"
// with nothing after it stays.
std::vector<Line> SplitLines(const char* text, int length, bool singleLine, bool prefixes) {
  const char32_t* table = AnsiTable();
  std::vector<Line> lines(1);
  for (int i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (prefixes && c == '&' && i + 1 < length) c = static_cast<unsigned char>(text[++i]);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
      if (!singleLine && i + 1 < length) lines.emplace_back();
      continue;
    }
    lines.back().push_back(table[c]);
  }
  return lines;
}

bool Antialiased(const DeviceContext& dc, const FontObject& font) {
  PixelFormat f = DcLayout(dc).format;
  return f != PixelFormat::Bits1 && f != PixelFormat::Index8 && font.logical.lfQuality != NONANTIALIASED_QUALITY;
}

int LineWidth(FontObject& font, const Line& line, bool aa) {
  int pen = 0, ink = 0;
  for (char32_t c : line) {
    FontObject::Extent e = FontExtent(font, c, aa);
    ink = std::max(ink, pen + e.inkRight);
    pen += e.advance;
  }
  return std::max(pen, ink);
}

struct Pen {
  DeviceContext* dc;
  PixelLayout layout;
  uint32_t colour;  // 0x00RRGGBB
  uint32_t pixel;   // the colour as a pixel value
};

uint32_t Blend(uint32_t over, uint32_t under, uint32_t a) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t o = (over >> shift) & 0xFF, u = (under >> shift) & 0xFF;
    out |= ((o * a + u * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

// Puts one glyph whose top-left pixel lands on surface (gx, gy), inside `area`.
void PutGlyph(const Pen& pen, const GlyphImage& g, int gx, int gy, const Region& area) {
  Surface& s = *pen.dc->surface;
  const FormatOps& ops = OpsOf(pen.layout.format);
  for (const RECT& r : area.rects()) {
    RECT hit = RectIntersection(r, RECT{gx, gy, gx + g.width, gy + g.rows});
    for (int y = hit.top; y < hit.bottom; ++y) {
      const uint8_t* src = g.buffer + ptrdiff_t(y - gy) * g.pitch;
      uint8_t* row = s.row(y);
      for (int x = hit.left; x < hit.right; ++x) {
        int gxIn = x - gx;
        uint32_t a = g.mono ? ((src[gxIn >> 3] >> (7 - (gxIn & 7))) & 1) * 255u : src[gxIn];
        if (a == 0) continue;
        if (a == 255) {
          ops.fill(row, x, 1, pen.pixel);
          continue;
        }
        uint32_t under;
        ops.fetch(row, x, 1, &under, pen.layout.table);
        uint32_t mixed = Blend(pen.colour, under, a);
        ops.store(row, x, 1, &mixed, pen.layout.table);
      }
    }
  }
}

void DrawLine(DeviceContext& dc, FontObject& font, const Line& line, const RECT& cell, const RECT* clip, bool aa) {
  RECT limit = clip ? RectIntersection(cell, *clip) : cell;
  Region area = DcDrawArea(dc, limit);
  if (area.empty()) return;
  PixelLayout layout = DcLayout(dc);
  if (dc.bkMode == OPAQUE) {
    const FormatOps& ops = OpsOf(layout.format);
    uint32_t bk = ops.encode(ColourFromRef(dc.bkColour), layout.table);
    for (const RECT& r : area.rects())
      for (int y = r.top; y < r.bottom; ++y) ops.fill(dc.surface->row(y), r.left, r.right - r.left, bk);
  }
  Pen pen{&dc, layout, ColourFromRef(dc.textColour & 0xFFFFFF), 0};
  pen.pixel = OpsOf(layout.format).encode(pen.colour, layout.table);
  int x = cell.left + dc.origin.x;
  int baseline = cell.top + dc.origin.y + font.ascent;
  for (char32_t c : line) {
    GlyphImage g;
    if (!FontRender(font, c, aa, &g)) continue;
    if (g.width > 0 && g.rows > 0) PutGlyph(pen, g, x + g.left, baseline - g.top, area);
    x += g.advance;
  }
  DcDrawn(dc, area);
}

}  // namespace

COLORREF SetTextColor(HDC handle, COLORREF colour) {
  DeviceContext* dc = DcGet(handle);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->textColour;
  dc->textColour = colour;
  return previous;
}

COLORREF SetBkColor(HDC handle, COLORREF colour) {
  DeviceContext* dc = DcGet(handle);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->bkColour;
  dc->bkColour = colour;
  return previous;
}

int SetBkMode(HDC handle, int mode) {
  DeviceContext* dc = DcGet(handle);
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

COLORREF GetTextColor(HDC handle) {
  DeviceContext* dc = DcGet(handle);
  return dc ? dc->textColour : CLR_INVALID;
}

COLORREF GetBkColor(HDC handle) {
  DeviceContext* dc = DcGet(handle);
  return dc ? dc->bkColour : CLR_INVALID;
}

int GetBkMode(HDC handle) {
  DeviceContext* dc = DcGet(handle);
  return dc ? dc->bkMode : 0;
}

int DrawTextA(HDC handle, LPCSTR text, int length, RECT* rect, UINT format) {
  DeviceContext* dc = DcGet(handle);
  if (!dc || !text || !rect) return 0;
  if (length < 0) length = int(std::strlen(text));
  FontObject* font = GdiGet<FontObject>(DcCurrent(*dc, GdiType::Font));
  if (!font || !FontPrepare(*font)) return 0;
  bool single = format & DT_SINGLELINE;
  // Even empty text is one line high, as on Windows.
  std::vector<Line> lines = SplitLines(text, length, single, !(format & DT_NOPREFIX));
  bool aa = Antialiased(*dc, *font);
  int lineHeight = font->ascent + font->descent;
  std::vector<int> widths;
  int widest = 0;
  for (const Line& line : lines) widths.push_back(LineWidth(*font, line, aa)), widest = std::max(widest, widths.back());
  int height = lineHeight * int(lines.size());
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  if (!dc->surface) return height;
  int top = rect->top;
  if (single && (format & DT_VCENTER)) top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  if (single && (format & DT_BOTTOM)) top = rect->bottom - lineHeight;
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
  for (size_t i = 0; i < lines.size(); ++i) {
    int left = rect->left;
    if (format & DT_CENTER) left = rect->left + (rect->right - rect->left - widths[i]) / 2;
    else if (format & DT_RIGHT) left = rect->right - widths[i];
    RECT cell{left, top + int(i) * lineHeight, left + widths[i], top + int(i + 1) * lineHeight};
    DrawLine(*dc, *font, lines[i], cell, clip, aa);
  }
  return height;
}

BOOL GetTextExtentPoint32A(HDC handle, LPCSTR text, int length, SIZE* size) {
  DeviceContext* dc = DcGet(handle);
  if (!dc || !text || !size || length < 0) return FALSE;
  FontObject* font = GdiGet<FontObject>(DcCurrent(*dc, GdiType::Font));
  if (!font || !FontPrepare(*font)) return FALSE;
  std::vector<Line> lines = SplitLines(text, length, true, false);
  size->cx = LineWidth(*font, lines[0], Antialiased(*dc, *font));
  size->cy = font->ascent + font->descent;
  return TRUE;
}
