// Libraries of the desktop that the platform uses when they are there and
// does without when they are not (fontconfig, GStreamer): loaded at run time
// rather than at load time, so a program built on the platform starts on a
// machine that lacks them.
#pragma once

namespace vorlix {

// The first of `sonames` (a null-terminated list) that loads, kept open for
// the life of the process; null when none does.
void* OpenRuntimeLibrary(const char* const* sonames);

// Looks up `name` in `library` (and the libraries it brought in) into
// `function`; false, leaving it null, when it is missing.
bool RuntimeSymbol(void* library, const char* name, void** function);

template <typename F>
bool RuntimeFunction(void* library, const char* name, F** function) {
  void* address = nullptr;
  bool found = RuntimeSymbol(library, name, &address);
  *function = reinterpret_cast<F*>(address);
  return found;
}

}  // namespace vorlix
