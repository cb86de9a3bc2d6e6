// The temporary folder: $TMPDIR when set, /tmp otherwise, always ending with
// a separator so that callers can append a file name.
#include <cstdlib>
#include <cstring>
#include <string>

#include "windows.h"

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  const char* fromEnvironment = std::getenv("TMPDIR");
  std::string path = fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp";
  if (path.back() != '/') path.push_back('/');
  // As on Win32: the length without the terminator on success, the size
  // needed (with it) when the buffer is too small, and the buffer untouched.
  if (!buffer || path.size() + 1 > size) return DWORD(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return DWORD(path.size());
}
