/*
 * Rewrites a caption one character at a time so that it holds no raw tab or line break and fits
 * one column of one line, and turns such text back.
 */
#include "captions_file.h"

std::string EscapeCaption(const std::string& caption) {
  std::string out;
  for (char c : caption) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string UnescapeCaption(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '\\' && (next == '\\' || next == 't' || next == 'n' || next == 'r')) {
      out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
      // Skips the escape's second character, so \\n gives a backslash and an n, not a line break.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}
