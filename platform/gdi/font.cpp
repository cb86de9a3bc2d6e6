// Fonts. The common Windows face names land on faces built to the same
// metrics (Arial on Liberation Sans, Times New Roman on Liberation Serif,
// Courier and Courier New on Liberation Mono, Verdana on DejaVu Sans); those
// faces are built into the program, so a caption looks the same on every
// machine. Any other name is looked up through fontconfig, when the machine
// has it, together with substitutes of the same kind; without fontconfig,
// or when it finds nothing, the built-in face of the same kind answers.
// Bold and italic take the real styles when the family has them and are
// synthesised otherwise.
// Sizes follow the logical-font convention: a negative lfHeight is the
// character height (the em) in pixels, a positive one the cell height
// (ascent plus descent), 0 a default cell of 16 pixels.
#include "gdi/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "gdi/embedded_fonts.h"
#include "gdi/face_names.h"
#include "gdi/fontconfig_api.h"
#include "internal/bridge.h"
#include "internal/gdi_bridge.h"

namespace vorlix {

struct FontFace {
  FT_Face face = nullptr;
};

namespace {

// FreeType's library and fontconfig are shared. Kept to the very end: fonts
// deleted by static destructors still take it.
std::mutex& FontLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

struct Resolved {
  bool found = false;
  std::string file, family;
  int index = 0;
  const EmbeddedFace* embedded = nullptr;  // opened from memory when set
  bool syntheticBold = false, syntheticItalic = false;
};

// A table name, or the name of a built-in family itself, takes the built-in
// face (face_names.h).
Resolved ResolveBuiltIn(const std::string& name, BYTE pitchAndFamily, bool bold, bool italic, bool tableOnly) {
  Resolved out;
  const EmbeddedFace* face = BuiltInFaceForName(name, pitchAndFamily, bold, italic, tableOnly);
  if (!face) return out;
  out.found = true;
  out.embedded = face;
  out.file = std::string("(built in) ") + face->file;
  out.family = face->family;
  return out;
}

// When the program carries only some faces (a web page), a name whose face
// is not among them takes one of the same kind in another style, with bold
// and italic synthesised, or else any face it has: text is drawn either way.
Resolved ResolveAnyBuiltIn(const std::string& name, BYTE pitchAndFamily, bool bold, bool italic) {
  Resolved out;
  const std::vector<const EmbeddedFace*> all = AllEmbeddedFaces();
  if (all.empty()) return out;
  auto inFamily = [&](const char* family) -> const EmbeddedFace* {
    const EmbeddedFace* best = nullptr;
    for (const EmbeddedFace* f : all) {
      if (FaceNameLower(f->family) != FaceNameLower(family)) continue;
      // Styles the face lacks can be synthesised; styles it has cannot be undone.
      if ((f->bold && !bold) || (f->italic && !italic)) continue;
      if (!best || int(f->bold) + int(f->italic) > int(best->bold) + int(best->italic)) best = f;
    }
    return best;
  };
  const EmbeddedFace* face = inFamily(name.c_str());
  for (const char* const* s = FaceSubstitutes(name, pitchAndFamily); *s && !face; ++s) face = inFamily(*s);
  if (!face) face = all.front();
  out.found = true;
  out.embedded = face;
  out.file = std::string("(built in) ") + face->file;
  out.family = face->family;
  out.syntheticBold = bold && !face->bold;
  out.syntheticItalic = italic && !face->italic;
  return out;
}

Resolved ResolveWithFontconfig(const std::string& name, BYTE pitchAndFamily, bool bold, bool italic) {
  Resolved out;
  const FontconfigApi* fc = Fontconfig();
  if (!fc) return out;
  FcPattern* pattern = fc->patternCreate();
  if (!pattern) return out;
  if (!name.empty()) fc->patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  for (const char* const* s = FaceSubstitutes(name, pitchAndFamily); *s; ++s)
    fc->patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(*s));
  fc->patternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  fc->patternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  fc->patternAddBool(pattern, FC_SCALABLE, FcTrue);
  fc->configSubstitute(nullptr, pattern, FcMatchPattern);
  fc->defaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = fc->fontMatch(nullptr, pattern, &result);
  fc->patternDestroy(pattern);
  if (!match) return out;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  if (fc->patternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    out.found = true;
    out.file = reinterpret_cast<const char*>(file);
    if (fc->patternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
      out.family = reinterpret_cast<const char*>(family);
    fc->patternGetInteger(match, FC_INDEX, 0, &index);
    fc->patternGetInteger(match, FC_WEIGHT, 0, &weight);
    fc->patternGetInteger(match, FC_SLANT, 0, &slant);
    out.index = index;
    out.syntheticBold = bold && weight < FC_WEIGHT_DEMIBOLD;
    out.syntheticItalic = italic && slant == FC_SLANT_ROMAN;
  }
  fc->patternDestroy(match);
  return out;
}

Resolved ResolveUncached(const LOGFONTA& lf) {
  char raw[LF_FACESIZE + 1] = {};
  std::memcpy(raw, lf.lfFaceName, LF_FACESIZE);
  std::string name = FaceNameLower(raw);
  bool bold = lf.lfWeight >= 600, italic = lf.lfItalic != 0;
  Resolved r = ResolveBuiltIn(name, lf.lfPitchAndFamily, bold, italic, true);
  if (!r.found) r = ResolveWithFontconfig(name, lf.lfPitchAndFamily, bold, italic);
  if (!r.found) r = ResolveBuiltIn(name, lf.lfPitchAndFamily, bold, italic, false);
  if (!r.found) r = ResolveAnyBuiltIn(name, lf.lfPitchAndFamily, bold, italic);
  return r;
}

// Answers are the same for the life of the process; keep them.
Resolved Resolve(const LOGFONTA& lf) {
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
  std::string key = FaceNameLower(name) + '\n' + char('0' + (lf.lfWeight >= 600)) + char('0' + (lf.lfItalic != 0)) +
                    char(lf.lfPitchAndFamily);
  static std::map<std::string, Resolved>* cache = new std::map<std::string, Resolved>;
  auto it = cache->find(key);
  if (it != cache->end()) return it->second;
  Resolved r = ResolveUncached(lf);
  (*cache)[key] = r;
  return r;
}

// The em in pixels for the logical height, from the face's Windows metrics.
int EmPixels(FT_Face face, LONG height, int* ascentUnits, int* descentUnits) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  int ascent = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
  int descent = os2 && os2->usWinDescent ? os2->usWinDescent : -face->descender;
  if (ascent + descent <= 0) ascent = face->units_per_EM, descent = 0;
  *ascentUnits = ascent, *descentUnits = descent;
  long long cell = height > 0 ? height : 16;
  long long em = height < 0 ? -(long long)height : (cell * face->units_per_EM + (ascent + descent) / 2) / (ascent + descent);
  return int(std::clamp<long long>(em, 1, 1024));
}

bool Open(FontObject& font) {
  Resolved r = Resolve(font.logical);
  FT_Library library = Library();
  if (!r.found || !library) return false;
  auto face = std::unique_ptr<FontFace>(new (std::nothrow) FontFace);
  if (!face) return false;
  if (r.embedded) {
    const std::vector<uint8_t>* bytes = EmbeddedFaceBytes(*r.embedded);
    if (!bytes || FT_New_Memory_Face(library, bytes->data(), FT_Long(bytes->size()), 0, &face->face) != 0) return false;
  } else if (FT_New_Face(library, r.file.c_str(), r.index, &face->face) != 0) {
    return false;
  }
  FT_Face f = face->face;
  if (!FT_IS_SCALABLE(f)) {
    FT_Done_Face(f);
    return false;
  }
  int ascentUnits, descentUnits;
  int em = EmPixels(f, font.logical.lfHeight, &ascentUnits, &descentUnits);
  // A HiDPI desktop's text scale makes every size larger alike.
  em = std::clamp(int(em * ScreenTextScale() + 0.5), 1, 1024);
  if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(em)) != 0) {
    FT_Done_Face(f);
    return false;
  }
  int upem = f->units_per_EM;
  font.ascent = (ascentUnits * em + upem / 2) / upem;
  font.descent = (descentUnits * em + upem / 2) / upem;
  font.file = r.file;
  font.family = r.family;
  font.syntheticBold = r.syntheticBold;
  font.syntheticItalic = r.syntheticItalic;
  font.face = std::move(face);
  return true;
}

}  // namespace

FontObject::FontObject() { type = kType; }

FontObject::~FontObject() {
  if (face && face->face) {
    std::lock_guard<std::mutex> guard(FontLock());
    FT_Done_Face(face->face);
  }
}

int FontObject::describe(int size, void* buffer) const {
  if (!buffer) return int(sizeof(LOGFONTA));
  if (size < int(sizeof(LOGFONTA))) return 0;
  std::memcpy(buffer, &logical, sizeof logical);
  return int(sizeof(LOGFONTA));
}

std::unique_ptr<GdiObject> MakeFont(const LOGFONTA& logical) {
  auto font = std::unique_ptr<FontObject>(new (std::nothrow) FontObject);
  if (!font) return nullptr;
  font->logical = logical;
  font->logical.lfFaceName[LF_FACESIZE - 1] = 0;
  return font;
}

bool FontPrepare(FontObject& font) {
  if (font.face) return true;
  if (font.unusable) return false;
  std::lock_guard<std::mutex> guard(FontLock());
  if (!Open(font)) font.unusable = true;
  return !font.unusable;
}

bool FontRender(FontObject& font, char32_t code, bool antialiased, GlyphImage* out) {
  if (!FontPrepare(font)) return false;
  FT_Face f = font.face->face;
  FT_Int32 flags = FT_LOAD_DEFAULT | (antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
  if (FT_Load_Char(f, code, flags) != 0) return false;
  if (font.syntheticItalic) FT_GlyphSlot_Oblique(f->glyph);
  if (font.syntheticBold) FT_GlyphSlot_Embolden(f->glyph);
  if (FT_Render_Glyph(f->glyph, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return false;
  const FT_Bitmap& b = f->glyph->bitmap;
  out->left = f->glyph->bitmap_left;
  out->top = f->glyph->bitmap_top;
  out->width = int(b.width);
  out->rows = int(b.rows);
  out->pitch = b.pitch;
  out->buffer = b.buffer;
  out->mono = b.pixel_mode == FT_PIXEL_MODE_MONO;
  out->advance = int((f->glyph->advance.x + 32) >> 6);
  return b.pixel_mode == FT_PIXEL_MODE_MONO || b.pixel_mode == FT_PIXEL_MODE_GRAY || b.width == 0;
}

FontObject::Extent FontExtent(FontObject& font, char32_t code, bool antialiased) {
  uint64_t key = uint64_t(code) << 1 | (antialiased ? 1 : 0);
  auto it = font.extents.find(key);
  if (it != font.extents.end()) return it->second;
  GlyphImage g;
  FontObject::Extent e{0, 0};
  if (FontRender(font, code, antialiased, &g)) e = FontObject::Extent{g.advance, g.width > 0 ? g.left + g.width : 0};
  font.extents[key] = e;
  return e;
}

bool GdiResolveFont(HFONT handle, GdiFaceInfo* info) {
  FontObject* font = GdiGet<FontObject>(handle);
  if (!font || !FontPrepare(*font)) return false;
  info->file = font->file;
  info->family = font->family;
  info->syntheticBold = font->syntheticBold;
  info->syntheticItalic = font->syntheticItalic;
  return true;
}

}  // namespace vorlix

HFONT CreateFontIndirectA(const LOGFONTA* logical) {
  if (!logical) return nullptr;
  return static_cast<HFONT>(vorlix::GdiAdd(vorlix::MakeFont(*logical)));
}
