// Loading the desktop's optional libraries. RTLD_LOCAL keeps their symbols
// (and those of what they bring in, FreeType under fontconfig for one) out
// of the global scope, so they never stand in for the copies linked into a
// self-contained program.
#include "internal/runtime_library.h"

#include <dlfcn.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLIX_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VORLIX_LEAK_CHECKED 1
#endif
#if defined(VORLIX_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

namespace vorlix {

namespace {

// What a library's constructors allocate while it loads (GLib keeps a block
// for the life of the process) is reachable only through that library's
// thread-local storage, which the leak checker of sanitizer builds does not
// scan for libraries loaded at run time; it is not a leak of ours.
struct LoadingLibraries {
#if defined(VORLIX_LEAK_CHECKED)
  LoadingLibraries() { __lsan_disable(); }
  ~LoadingLibraries() { __lsan_enable(); }
#endif
};

}  // namespace

void* OpenRuntimeLibrary(const char* const* sonames) {
#ifdef __EMSCRIPTEN__
  // A WebAssembly page loads no libraries (its runtime stops the program
  // at the attempt): the library is simply not there.
  (void)sonames;
  return nullptr;
#endif
  [[maybe_unused]] LoadingLibraries loading;
  for (const char* const* name = sonames; *name; ++name)
    if (void* library = dlopen(*name, RTLD_NOW | RTLD_LOCAL)) return library;
  return nullptr;
}

bool RuntimeSymbol(void* library, const char* name, void** function) {
  *function = library ? dlsym(library, name) : nullptr;
  return *function != nullptr;
}

}  // namespace vorlix
