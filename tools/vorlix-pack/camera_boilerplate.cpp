// The phrases are the ones makers' firmware writes into ImageDescription
// unchanged from picture to picture; they are compared without regard to
// case or to the spaces and NULs some cameras pad the field with.
#include "camera_boilerplate.h"

#include <algorithm>
#include <cctype>

namespace {

const char* const PHRASES[] = {
    "OLYMPUS DIGITAL CAMERA",     "SONY DSC",
    "DSC",                        "DIGITAL CAMERA",
    "KODAK Digital Still Camera", "KONICA MINOLTA DIGITAL CAMERA",
    "MINOLTA DIGITAL CAMERA",     "SAMSUNG DIGITAL CAMERA",
    "SAMSUNG",                    "CASIO DIGITAL CAMERA",
    "SANYO DIGITAL CAMERA",       "PENTAX DIGITAL CAMERA",
    "Exif_JPEG_PICTURE",          "LEICA DIGITAL CAMERA",
    "Digital Still Camera",       "default",
    "Image",                      "Picture",
    "My beautiful picture",       "Untitled",
};

std::string Trimmed(const std::string& text) {
  auto blank = [](char c) { return c == '\0' || std::isspace(static_cast<unsigned char>(c)); };
  size_t start = 0, end = text.size();
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

bool SameLetters(const std::string& a, const char* b) {
  std::string other = b;
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool IsCameraBoilerplate(const std::string& description) {
  std::string text = Trimmed(description);
  if (text.empty()) return true;
  for (const char* phrase : PHRASES) {
    if (SameLetters(text, phrase)) return true;
  }
  return false;
}
