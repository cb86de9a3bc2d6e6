// Logical fonts: a LOGFONTA resolved through fontconfig to an installed
// face of the same kind, and glyphs rendered by FreeType at the size the
// logical font asks for.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "gdi/objects.h"

namespace vorlix {

struct FontFace;  // the opened FreeType face, private to font.cpp

// One rendered glyph: `buffer` holds `rows` rows of `pitch` bytes, 8-bit
// coverage or, when `mono`, 1 bit per pixel (high bit first). `left` and
// `top` place it from the pen position on the baseline (top is upward).
struct GlyphImage {
  int left = 0, top = 0, width = 0, rows = 0, pitch = 0;
  const uint8_t* buffer = nullptr;
  bool mono = false;
  int advance = 0;
};

struct FontObject : GdiObject {
  static constexpr GdiType kType = GdiType::Font;
  FontObject();
  ~FontObject() override;
  LOGFONTA logical{};
  std::unique_ptr<FontFace> face;  // opened on first use
  bool unusable = false;           // no face could be found or opened
  int ascent = 0, descent = 0;     // pixels above and below the baseline
  std::string file, family;
  bool syntheticBold = false, syntheticItalic = false;
  struct Extent { int advance, inkRight; };
  std::unordered_map<uint64_t, Extent> extents;  // per code point and rendering
  int describe(int size, void* buffer) const override;
};

std::unique_ptr<GdiObject> MakeFont(const LOGFONTA& logical);

// Resolves, opens and sizes the face; false when the font cannot draw.
bool FontPrepare(FontObject& font);
// Renders one code point; the image lives until the next call on the font.
bool FontRender(FontObject& font, char32_t code, bool antialiased, GlyphImage* out);
// The advance and the right edge of the ink of one code point.
FontObject::Extent FontExtent(FontObject& font, char32_t code, bool antialiased);

}  // namespace vorlix
