// Path conversion through UTF-16, by the same code-page services a caller
// would use, so that a path converted here and one converted by a caller
// (the music graph takes UTF-16 from its caller) agree byte for byte.
#include "kernel/host_path.h"

#include <cstdint>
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

// The length of the well-formed UTF-8 sequence at `p` (at most `left`
// bytes) and its character, or 0 when the byte starts none.
int Utf8Sequence(const unsigned char* p, size_t left, uint32_t* character) {
  int length = p[0] < 0x80 ? 1 : p[0] >= 0xC2 && p[0] <= 0xDF ? 2 : p[0] >= 0xE0 && p[0] <= 0xEF ? 3
             : p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : 0;
  if (length == 0 || size_t(length) > left) return 0;
  uint32_t value = length == 1 ? p[0] : p[0] & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    value = value << 6 | (p[i] & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0;
  *character = value;
  return length;
}

void AppendUtf8(uint32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(char(c));
  } else if (c < 0x800) {
    out->push_back(char(0xC0 | c >> 6));
    out->push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(char(0xE0 | c >> 12));
    out->push_back(char(0x80 | (c >> 6 & 0x3F)));
    out->push_back(char(0x80 | (c & 0x3F)));
  } else {
    out->push_back(char(0xF0 | c >> 18));
    out->push_back(char(0x80 | (c >> 12 & 0x3F)));
    out->push_back(char(0x80 | (c >> 6 & 0x3F)));
    out->push_back(char(0x80 | (c & 0x3F)));
  }
}

constexpr uint32_t kEscapedByte = 0xDC00;  // + the byte, 0x80 to 0xFF

}  // namespace

std::basic_string<WCHAR> HostPathToWide(const std::string& host) {
  std::basic_string<WCHAR> wide;
  const auto* bytes = reinterpret_cast<const unsigned char*>(host.c_str());
  for (size_t i = 0; i < host.size();) {
    uint32_t c = 0;
    const int length = Utf8Sequence(bytes + i, host.size() - i, &c);
    if (length == 0) {
      wide.push_back(WCHAR(kEscapedByte + bytes[i]));
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      wide.push_back(WCHAR(0xD800 + ((c - 0x10000) >> 10)));
      wide.push_back(WCHAR(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      wide.push_back(WCHAR(c));
    }
    i += size_t(length);
  }
  return wide;
}

std::string WidePathToHost(const WCHAR* wide) {
  std::string host;
  for (const WCHAR* p = wide; *p; ++p) {
    const uint32_t unit = uint32_t(*p) & 0xFFFF;
    const uint32_t next = uint32_t(p[1]) & 0xFFFF;
    if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), &host);
      ++p;
    } else if (unit >= kEscapedByte + 0x80 && unit <= kEscapedByte + 0xFF) {
      host.push_back(char(unit - kEscapedByte));
    } else {
      // Any other lone surrogate has no bytes to stand for; it is kept as
      // the replacement character, so the name cannot match a real one.
      AppendUtf8(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit, &host);
    }
  }
  return host;
}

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
