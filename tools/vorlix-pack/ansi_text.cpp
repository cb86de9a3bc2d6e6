// iconv stops at the first character it cannot convert (EILSEQ) or at an
// incomplete sequence at the end (EINVAL); we put '?' in its place, step over
// it (one UTF-8 sequence, or one byte of Windows-1252) and go on.
#include "ansi_text.h"

#include <cerrno>
#include <iconv.h>

namespace {

size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool Convert(const char* to, const char* from, bool fromUtf8, const std::string& in, std::string* out) {
  out->clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *out = in;
    return false;
  }
  bool exact = true;
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buffer[512];
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t result = iconv(cd, &src, &left, &dst, &room);
    out->append(buffer, static_cast<size_t>(dst - buffer));
    if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
    size_t skip = fromUtf8 ? Utf8SequenceLength(static_cast<unsigned char>(*src)) : 1;
    if (skip > left) skip = left;
    src += skip;
    left -= skip;
    out->push_back('?');
    exact = false;
  }
  iconv_close(cd);
  return exact;
}

}  // namespace

bool Utf8ToAnsi(const std::string& utf8, std::string* ansi) {
  return Convert("WINDOWS-1252", "UTF-8", true, utf8, ansi);
}

bool AnsiToUtf8(const std::string& ansi, std::string* utf8) {
  return Convert("UTF-8", "WINDOWS-1252", false, ansi, utf8);
}

std::string Printable(const std::string& utf8) {
  std::string text = utf8;
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

std::string Utf8(const char* ansi) {
  std::string text;
  AnsiToUtf8(ansi, &text);
  return text;
}
