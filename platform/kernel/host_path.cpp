// Path conversion through UTF-16, by the same code-page services a caller
// would use, so that a path converted here and one converted by a caller
// (the music graph takes UTF-16 from its caller) agree byte for byte.
#include "kernel/host_path.h"

#include <vector>

#include "windows.h"

namespace vorlix {

namespace {

bool ToWide(UINT codePage, DWORD flags, const char* text, std::vector<WCHAR>* wide) {
  const int count = MultiByteToWideChar(codePage, flags, text, -1, nullptr, 0);
  if (count <= 0) return false;
  wide->assign(size_t(count), 0);
  return MultiByteToWideChar(codePage, flags, text, -1, wide->data(), count) == count;
}

bool FromWide(UINT codePage, const std::vector<WCHAR>& wide, std::string* text, bool* lossy) {
  BOOL usedDefault = FALSE;
  BOOL* used = codePage == CP_UTF8 ? nullptr : &usedDefault;
  const int count = WideCharToMultiByte(codePage, 0, wide.data(), -1, nullptr, 0, nullptr, used);
  if (count <= 0) return false;
  std::vector<char> bytes(size_t(count), '\0');
  if (WideCharToMultiByte(codePage, 0, wide.data(), -1, bytes.data(), count, nullptr, used) != count) return false;
  if (lossy) *lossy = usedDefault != FALSE;
  text->assign(bytes.data());
  return true;
}

}  // namespace

std::string AnsiPathToHost(const char* ansi) {
  std::vector<WCHAR> wide;
  std::string host;
  if (!ToWide(CP_ACP, 0, ansi, &wide) || !FromWide(CP_UTF8, wide, &host, nullptr)) return {};
  return host;
}

bool HostPathToAnsi(const std::string& host, std::string* ansi) {
  std::vector<WCHAR> wide;
  bool lossy = false;
  if (!ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, host.c_str(), &wide) || !FromWide(CP_ACP, wide, ansi, &lossy) || lossy)
    return false;
  // The five bytes Windows-1252 leaves unassigned map one way only.
  return AnsiPathToHost(ansi->c_str()) == host;
}

}  // namespace vorlix
