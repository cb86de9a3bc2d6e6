// Names and parsers of the header settings, shared by the options and --info.
#include "show_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Turns the text of options into show header values and header values back into text. The flag,
// effect and position tables give the spellings, and the effect and position parsers accept
// numbers as well as names. Each parser stores its value only once the whole text has been
// accepted, so a failed call leaves the caller's setting as it was. FormatBits builds on BitNames,
// and story_plan.cpp shares the effect table and ParseFloat.
const NamedBit SHOW_FLAG_NAMES[] = {
    {"auto-advance", SHOW_AUTO_ADVANCE}, {"loop", SHOW_LOOP},         {"full-screen", SHOW_FULL_SCREEN},
    {"frame-mode", SHOW_FRAME_MODE},     {"fit-enlarge", SHOW_FIT_ENLARGE}, {"center-window", SHOW_CENTER_WINDOW},
    {"popup", SHOW_POPUP},               {"shuffle", SHOW_SHUFFLE},   {"show-captions", SHOW_CAPTION},
    {"music", SHOW_MUSIC},               {"transitions", SHOW_TRANSITIONS},
};
// Counted here because the header declares the array without a size, so sizeof works only beside
// the definition.
const int SHOW_FLAG_NAME_COUNT = sizeof SHOW_FLAG_NAMES / sizeof SHOW_FLAG_NAMES[0];

// Bits 0 to 23 without a gap. The mask for "all" in ParseEffects and the 24-step loop of Bits in
// story_plan.cpp rely on that range, so a new effect must extend them too.
const NamedBit EFFECT_NAMES[] = {
    {"fade", 1u << 0},           {"slide-from-left", 1u << 1},     {"slide-from-top", 1u << 2},
    {"wipe-from-left", 1u << 3}, {"wipe-from-right", 1u << 4},     {"wipe-from-top", 1u << 5},
    {"wipe-from-bottom", 1u << 6}, {"doors-close-h", 1u << 7},     {"doors-open-h", 1u << 8},
    {"doors-close-v", 1u << 9},  {"doors-open-v", 1u << 10},       {"strips", 1u << 11},
    {"corner-top-right", 1u << 12}, {"corner-bottom-right", 1u << 13}, {"corner-top-left", 1u << 14},
    {"corner-bottom-left", 1u << 15}, {"tiles-rows", 1u << 16},    {"tiles-columns", 1u << 17},
    {"blinds-h", 1u << 18},      {"blinds-v", 1u << 19},           {"box-in", 1u << 20},
    {"box-out", 1u << 21},       {"four-corners", 1u << 22},       {"cross-out", 1u << 23},
};
const int EFFECT_NAME_COUNT = sizeof EFFECT_NAMES / sizeof EFFECT_NAMES[0];

// The index is the number stored in the header, row by row from the top, so "centre" is 4.
const char* const POSITION_NAMES[9] = {"top-left",    "top-centre", "top-right",   "middle-left", "centre",
                                       "middle-right", "bottom-left", "bottom-centre", "bottom-right"};

void ShowSetDefaults(SlideShow* show) {
  show->flags = 0x107F;
  show->delay = 5.0f;
  show->backgroundColour = 0;
  show->windowMode = 0;
  show->windowWidth = 640;
  show->windowHeight = 480;
  show->effectMask = 1;
  show->gamma = 1.0f;
  CaptionStyle* style = &show->captionStyle;
  // Leaves every style field not set below at zero, bold and italic among them.
  memset(style, 0, sizeof *style);
  strcpy(style->faceName, "Courier");
  style->height = -13;
  style->textColour = 0x00FFFFFF;
  style->backgroundColour = 0;
  style->transparent = 1;
  style->position = 0;
}

bool ParseFloat(const std::string& text, float* value) {
  // With no digits strtof leaves end at the start, which in an empty text is the terminator, so
  // the test below would accept it as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  float v = strtof(text.c_str(), &end);
  // Refuses trailing text such as "5s", and also "inf", "nan" and values too large for a float.
  if (*end != '\0' || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool ParseColour(const std::string& text, COLORREF* colour) {
  static const struct { const char* name; COLORREF value; } names[] = {
      {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0x0000FF}, {"green", 0x00FF00},
      {"blue", 0xFF0000}, {"yellow", 0x00FFFF}, {"grey", 0x808080}, {"gray", 0x808080}};
  for (const auto& n : names) {
    if (text == n.name) {
      *colour = n.value;
      return true;
    }
  }
  if (text.size() != 7 || text[0] != '#') return false;
  // strtoul alone would also take a sign or a "0x" prefix within the six characters.
  if (text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
  unsigned long rgb = strtoul(text.c_str() + 1, nullptr, 16);
  // Red moves to the low byte: "#FF8000" is stored as 0x0080FF.
  uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  *colour = r | g << 8 | b << 16;
  return true;
}

std::string FormatColour(COLORREF colour) {
  char text[16];
  snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  std::string result = text;
  // The #RRGGBB form cannot show the top byte, so a value using it is also given whole: 0x010080FF
  // gives "#FF8000 (0x010080FF)".
  if (colour >> 24) {
    snprintf(text, sizeof text, " (0x%08X)", colour);
    result += text;
  }
  return result;
}

bool ParseEffects(const std::string& text, uint32_t* mask, std::string* unknown) {
  uint32_t result = 0;
  size_t start = 0;
  // With <=, an empty text or a trailing comma still yields an empty item to judge instead of
  // being passed over.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    long long number;
    bool known = false;
    if (item == "all") {
      result |= 0xFFFFFF;
      known = true;
    } else if (item == "none") {
      // Adds no bits and clears none: "fade,none" is still fade.
      known = true;
    } else if (ParseInt(item, 0, UINT32_MAX, &number, ANY_BASE)) {
      // Items are combined, and a number may set bits above 23 that have no name.
      result |= static_cast<uint32_t>(number);
      known = true;
    }
    for (int i = 0; i < EFFECT_NAME_COUNT && !known; ++i) {
      if (item == EFFECT_NAMES[i].name) {
        result |= EFFECT_NAMES[i].bit;
        known = true;
      }
    }
    if (!known) {
      if (unknown != nullptr) *unknown = item;
      return false;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  *mask = result;
  return true;
}

std::vector<std::string> BitNames(uint32_t bits, const NamedBit* names, int count) {
  std::vector<std::string> list;
  uint32_t rest = bits;
  for (int i = 0; i < count; ++i) {
    if ((bits & names[i].bit) == 0) continue;
    list.push_back(names[i].name);
    // What stays in rest has no name: with the effect table, 0x1000005 gives "fade",
    // "slide-from-top" and "0x1000000".
    rest &= ~names[i].bit;
  }
  if (rest != 0) {
    char hex[16];
    snprintf(hex, sizeof hex, "0x%X", rest);
    list.push_back(hex);
  }
  return list;
}

std::string FormatBits(uint32_t bits, const NamedBit* names, int count) {
  std::string text;
  for (const std::string& name : BitNames(bits, names, count)) text += (text.empty() ? "" : ",") + name;
  return text.empty() ? "none" : text;
}

bool ParseWindow(const std::string& text, int32_t* mode, int32_t* width, int32_t* height) {
  if (text == "full") {
    *mode = 0;
    return true;
  }
  if (text == "fit") {
    *mode = 1;
    return true;
  }
  // Accept both "640x480" and the multiplication sign in UTF-8.
  size_t x = text.find('x'), skip = 1;
  if (x == std::string::npos) {
    // The sign takes two bytes in UTF-8, hence the skip of 2 to reach the height.
    x = text.find("\xC3\x97");
    skip = 2;
  }
  long long w, h;
  // Both sides are parsed before anything is stored, so a bad height does not leave a new width
  // behind.
  if (x == std::string::npos || !ParseInt(text.substr(0, x), 1, 65535, &w, ANY_BASE) ||
      !ParseInt(text.substr(x + skip), 1, 65535, &h, ANY_BASE)) {
    return false;
  }
  *mode = 2;
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

bool ParsePosition(const std::string& text, int32_t* position) {
  std::string name = text;
  for (const char* american : {"center"}) {
    size_t at = name.find(american);
    // "top-center" becomes "top-centre" and then matches the table.
    if (at != std::string::npos) name.replace(at, strlen(american), "centre");
  }
  for (int i = 0; i < 9; ++i) {
    if (name == POSITION_NAMES[i]) {
      *position = i;
      return true;
    }
  }
  long long number;
  // Numbers outside 0 to 8 are accepted too, so check the range before indexing POSITION_NAMES
  // with a position.
  if (!ParseInt(text, INT32_MIN, INT32_MAX, &number, ANY_BASE)) return false;
  *position = static_cast<int32_t>(number);
  return true;
}
