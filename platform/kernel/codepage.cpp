// Code-page conversion between byte strings and UTF-16 units. The ANSI code
// page is Windows-1252; iconv does the mapping. Its five unassigned bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) pass through as the control characters of
// the same value, as Win32 maps them, instead of failing the conversion.
// WCHAR is wider than 16 bits here, but it holds UTF-16 units so that
// counts match Win32's.
#include <errno.h>
#include <iconv.h>

#include <cstring>
#include <vector>

#include "windows.h"

namespace {

constexpr DWORD kErrorInsufficientBuffer = 122;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorNoUnicodeTranslation = 1113;
constexpr DWORD kErrInvalidChars = 0x8;  // MB_ERR_INVALID_CHARS

const char* IconvName(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case 1252:
      return "WINDOWS-1252";
    case CP_UTF8:
      return "UTF-8";
    default:
      return nullptr;
  }
}

// Converts `in` into UTF-16 units; false on a bad sequence when `strict`.
bool ToUtf16(const char* code, const char* in, size_t length, bool strict, std::vector<uint16_t>& out) {
  iconv_t cd = iconv_open("UTF-16LE", code);
  if (cd == iconv_t(-1)) return false;
  std::vector<char> buffer(length * 4 + 8);
  char* source = const_cast<char*>(in);
  size_t left = length;
  bool ok = true;
  while (left > 0) {
    char* target = buffer.data();
    size_t room = buffer.size();
    size_t result = iconv(cd, &source, &left, &target, &room);
    size_t produced = size_t(target - buffer.data()) / 2;
    for (size_t i = 0; i < produced; ++i)
      out.push_back(uint16_t(uint8_t(buffer[2 * i]) | (uint8_t(buffer[2 * i + 1]) << 8)));
    if (result != size_t(-1)) break;
    if (errno == E2BIG) continue;
    // A byte iconv cannot map: Windows-1252 gaps keep their value; a broken
    // UTF-8 sequence becomes U+FFFD unless the caller asked for failure.
    if (strict) {
      ok = false;
      break;
    }
    out.push_back(std::strcmp(code, "UTF-8") == 0 ? uint16_t(0xFFFD) : uint16_t(uint8_t(*source)));
    ++source;
    --left;
  }
  iconv_close(cd);
  return ok;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wideChar,
                        int wideCharCount) {
  const char* code = IconvName(codePage);
  if (!code || !multiByte || multiByteCount == 0 || multiByteCount < -1 || wideCharCount < 0 ||
      (wideCharCount > 0 && !wideChar)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  // A count of -1 means up to and including the terminator.
  size_t length = multiByteCount == -1 ? std::strlen(multiByte) + 1 : size_t(multiByteCount);
  std::vector<uint16_t> units;
  if (!ToUtf16(code, multiByte, length, (flags & kErrInvalidChars) != 0, units)) {
    SetLastError(kErrorNoUnicodeTranslation);
    return 0;
  }
  if (wideCharCount == 0) return int(units.size());
  if (units.size() > size_t(wideCharCount)) {
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  for (size_t i = 0; i < units.size(); ++i) wideChar[i] = WCHAR(units[i]);
  return int(units.size());
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wideChar, int wideCharCount, LPSTR multiByte,
                        int multiByteCount, LPCSTR defaultChar, BOOL* usedDefaultChar) {
  const char* code = IconvName(codePage);
  if (!code || !wideChar || wideCharCount == 0 || wideCharCount < -1 || multiByteCount < 0 ||
      (multiByteCount > 0 && !multiByte)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  size_t length = 0;
  if (wideCharCount == -1) {
    while (wideChar[length]) ++length;
    ++length;
  } else {
    length = size_t(wideCharCount);
  }
  std::vector<char> in(length * 2);
  for (size_t i = 0; i < length; ++i) {
    uint16_t unit = uint16_t(wideChar[i]);
    in[2 * i] = char(unit & 0xFF), in[2 * i + 1] = char(unit >> 8);
  }
  iconv_t cd = iconv_open(code, "UTF-16LE");
  if (cd == iconv_t(-1)) return 0;
  std::vector<char> out;
  char buffer[256];
  char* source = in.data();
  size_t left = in.size();
  bool usedDefault = false;
  const char substitute = defaultChar && *defaultChar ? *defaultChar : '?';
  while (left > 0) {
    char* target = buffer;
    size_t room = sizeof buffer;
    size_t result = iconv(cd, &source, &left, &target, &room);
    out.insert(out.end(), buffer, target);
    if (result != size_t(-1)) break;
    if (errno == E2BIG) continue;
    // One unit without a byte in the code page: the substitute instead.
    out.push_back(substitute);
    usedDefault = true;
    source += 2;
    left = left >= 2 ? left - 2 : 0;
  }
  iconv_close(cd);
  if (usedDefaultChar) *usedDefaultChar = usedDefault;
  if (multiByteCount == 0) return int(out.size());
  if (out.size() > size_t(multiByteCount)) {
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  std::memcpy(multiByte, out.data(), out.size());
  return int(out.size());
}
