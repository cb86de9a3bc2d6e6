/*
 * Reads numbers through strtoll with strict checks; the int overload leans on the long long one.
 */
#include "number_text.h"

#include <cerrno>
#include <cstdlib>

bool ParseInt(const std::string& text, long long low, long long high, long long* value, int base) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = strtoll(text.c_str(), &end, base);
  // errno catches overflow, an unmoved `end` a text without digits, and a leftover character a
  // tail as in "12x".
  if (errno != 0 || end == text.c_str() || *end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

bool ParseInt(const std::string& text, int low, int high, int* value, int base) {
  long long parsed = 0;
  if (!ParseInt(text, static_cast<long long>(low), static_cast<long long>(high), &parsed, base)) return false;
  *value = static_cast<int>(parsed);
  return true;
}
