// Texts in a show are Windows-1252; the tool's users speak UTF-8. Conversion
// both ways through iconv; a character the other side cannot hold becomes '?'.
#pragma once

#include <string>

// Returns true when every character was converted exactly.
bool Utf8ToAnsi(const std::string& utf8, std::string* ansi);
bool AnsiToUtf8(const std::string& ansi, std::string* utf8);
// The text of a NUL-terminated Windows-1252 field, as UTF-8.
std::string Utf8(const char* ansi);
// For a terminal: control characters, which would act on it, become '?'.
std::string Printable(const std::string& utf8);
