// Loads fontconfig once. It keeps its configuration until told to let go,
// which happens at exit.
#include "gdi/fontconfig_api.h"

#include <cstdlib>
#include <mutex>

#include "internal/runtime_library.h"

namespace vorlix {

namespace {

// The chain stops at the first entry point that cannot be found, leaving the later pointers null.
// Fontconfig() then discards the whole struct, so callers get every pointer or none.
bool Load(FontconfigApi& api) {
  static const char* const kNames[] = {"libfontconfig.so.1", nullptr};
  void* library = OpenRuntimeLibrary(kNames);
  if (!library) return false;
  return RuntimeFunction(library, "FcPatternCreate", &api.patternCreate) &&
         RuntimeFunction(library, "FcPatternDestroy", &api.patternDestroy) &&
         RuntimeFunction(library, "FcPatternAddString", &api.patternAddString) &&
         RuntimeFunction(library, "FcPatternAddInteger", &api.patternAddInteger) &&
         RuntimeFunction(library, "FcPatternAddBool", &api.patternAddBool) &&
         RuntimeFunction(library, "FcPatternGetString", &api.patternGetString) &&
         RuntimeFunction(library, "FcPatternGetInteger", &api.patternGetInteger) &&
         RuntimeFunction(library, "FcConfigSubstitute", &api.configSubstitute) &&
         RuntimeFunction(library, "FcDefaultSubstitute", &api.defaultSubstitute) &&
         RuntimeFunction(library, "FcFontMatch", &api.fontMatch) && RuntimeFunction(library, "FcFini", &api.fini);
}

}  // namespace

const FontconfigApi* Fontconfig() {
  // Initialised once, even when threads race to the first call. A failure is remembered too: later
  // calls return null without trying the library again.
  static const FontconfigApi* loaded = [] {
    // Static, so the returned pointer stays valid and the exit handler, which captures nothing,
    // can reach it. That handler is registered only after a full load, when fini is set.
    static FontconfigApi api{};
    if (!Load(api)) return static_cast<const FontconfigApi*>(nullptr);
    std::atexit([] { api.fini(); });
    return static_cast<const FontconfigApi*>(&api);
  }();
  return loaded;
}

}  // namespace vorlix
