// The temporary folder: $TMPDIR when set, /tmp otherwise, always ending with
// a separator so that callers can append a file name. It is handed out as
// ANSI text, as every path is, and goes back to the system's name when a
// file service gets it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/host_path.h"
#include "windows.h"

namespace {

std::string TempFolder() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  std::string host = fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp";
  if (host.back() != '/') host.push_back('/');
  return host;
}

}  // namespace

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  const std::string host = TempFolder();
  // A folder whose name has no ANSI form cannot be named to the callers.
  std::string path;
  if (!vorlix::HostPathToAnsi(host, &path)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // As on Win32: the length without the terminator on success, the size
  // needed (with it) when the buffer is too small, and the buffer untouched.
  if (!buffer || path.size() + 1 > size) return DWORD(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return DWORD(path.size());
}

// Every folder has a UTF-16 name (HostPathToWide), so this one never fails
// for the folder's name alone.
DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  const std::basic_string<WCHAR> path = vorlix::HostPathToWide(TempFolder());
  if (!buffer || path.size() + 1 > size) return DWORD(path.size() + 1);
  std::copy(path.c_str(), path.c_str() + path.size() + 1, buffer);
  return DWORD(path.size());
}
