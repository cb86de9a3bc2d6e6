// Loading the desktop's optional libraries. RTLD_LOCAL keeps their symbols
// (and those of what they bring in, FreeType under fontconfig for one) out
// of the global scope, so they never stand in for the copies linked into a
// self-contained program.
#include "internal/runtime_library.h"

#include <dlfcn.h>

namespace vorlix {

void* OpenRuntimeLibrary(const char* const* sonames) {
  for (const char* const* name = sonames; *name; ++name)
    if (void* library = dlopen(*name, RTLD_NOW | RTLD_LOCAL)) return library;
  return nullptr;
}

bool RuntimeSymbol(void* library, const char* name, void** function) {
  *function = library ? dlsym(library, name) : nullptr;
  return *function != nullptr;
}

}  // namespace vorlix
