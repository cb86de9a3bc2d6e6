// The calls font lookup makes into fontconfig, reached at run time: a
// machine without fontconfig still draws text, with the faces built into
// the program.
#pragma once

#include <fontconfig/fontconfig.h>

namespace vorlix {

struct FontconfigApi {
  decltype(&FcPatternCreate) patternCreate;
  decltype(&FcPatternDestroy) patternDestroy;
  decltype(&FcPatternAddString) patternAddString;
  decltype(&FcPatternAddInteger) patternAddInteger;
  decltype(&FcPatternAddBool) patternAddBool;
  decltype(&FcPatternGetString) patternGetString;
  decltype(&FcPatternGetInteger) patternGetInteger;
  decltype(&FcConfigSubstitute) configSubstitute;
  decltype(&FcDefaultSubstitute) defaultSubstitute;
  decltype(&FcFontMatch) fontMatch;
  decltype(&FcFini) fini;
};

// fontconfig's entry points, loaded on first use; null when the library or
// any of them is missing.
const FontconfigApi* Fontconfig();

}  // namespace vorlix
