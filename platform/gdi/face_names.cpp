// The face-name table: the common Windows face names and the faces of the
// same design and metrics that stand in for them, and the built-in face a
// name takes where fontconfig has no say. Kept apart from the font objects
// so that the pack tool can ask which face a caption takes without the rest
// of the drawing code.
#include "gdi/face_names.h"

#include <cctype>
#include <cstring>

namespace vorlix {

namespace {

struct KindRule {
  const char* names[8];
  const char* substitutes[4];
};

// Windows face names and installed faces of the same design and metrics.
const KindRule kKinds[] = {
    {{"courier", "courier new", "lucida console", "consolas", "fixedsys", "terminal"},
     {"Liberation Mono", "DejaVu Sans Mono", "monospace"}},
    {{"arial", "helvetica", "ms sans serif", "microsoft sans serif", "tahoma", "segoe ui", "system", ""},
     {"Liberation Sans", "DejaVu Sans", "sans-serif"}},
    {{"times new roman", "times", "ms serif", "georgia", "book antiqua", "garamond"},
     {"Liberation Serif", "DejaVu Serif", "serif"}},
    {{"verdana", "trebuchet ms", "lucida sans unicode"}, {"DejaVu Sans", "Liberation Sans", "sans-serif"}},
};

}  // namespace

std::string FaceNameLower(const char* s) {
  std::string out;
  for (; *s; ++s) out.push_back(char(std::tolower(static_cast<unsigned char>(*s))));
  return out;
}

const char* const* FaceSubstitutes(const std::string& name, BYTE pitchAndFamily) {
  for (const KindRule& rule : kKinds)
    for (const char* n : rule.names)
      if (n && name == n) return rule.substitutes;
  static const char* const serif[] = {"Liberation Serif", "DejaVu Serif", "serif", nullptr};
  static const char* const mono[] = {"Liberation Mono", "DejaVu Sans Mono", "monospace", nullptr};
  static const char* const sans[] = {"Liberation Sans", "DejaVu Sans", "sans-serif", nullptr};
  if ((pitchAndFamily & 0xF0) == FF_ROMAN) return serif;
  if ((pitchAndFamily & 0xF0) == FF_MODERN || (pitchAndFamily & 3) == FIXED_PITCH) return mono;
  return sans;
}

bool FaceNameInTable(const std::string& name) {
  for (const KindRule& rule : kKinds)
    for (const char* n : rule.names)
      if (n && name == n) return true;
  return false;
}

// The first substitute of a table row is always built in.
const EmbeddedFace* BuiltInFaceForName(const std::string& name, BYTE pitchAndFamily, bool bold, bool italic,
                                       bool tableOnly) {
  const EmbeddedFace* face = FindEmbeddedFace(name, bold, italic);
  if (face) return face;
  if (tableOnly && !FaceNameInTable(name)) return nullptr;
  for (const char* const* s = FaceSubstitutes(name, pitchAndFamily); *s && !face; ++s)
    face = FindEmbeddedFace(*s, bold, italic);
  return face;
}

const EmbeddedFace* BuiltInFaceFor(const LOGFONTA& lf) {
  char raw[LF_FACESIZE + 1] = {};
  std::memcpy(raw, lf.lfFaceName, LF_FACESIZE);
  return BuiltInFaceForName(FaceNameLower(raw), lf.lfPitchAndFamily, lf.lfWeight >= 600, lf.lfItalic != 0, false);
}

}  // namespace vorlix
