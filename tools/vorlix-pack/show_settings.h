// The header settings a show can carry, their defaults and their names:
// flags, effects and caption positions as the tool's options and --info
// spell them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "number_text.h"
#include "slide_show.h"

struct NamedBit {
  const char* name;
  uint32_t bit;
};

// The show flags a user sets (the tool derives the full-screen bit from the
// window mode and always sets the centre-window and pop-up bits).
extern const NamedBit SHOW_FLAG_NAMES[];
extern const int SHOW_FLAG_NAME_COUNT;
extern const NamedBit EFFECT_NAMES[];
extern const int EFFECT_NAME_COUNT;
extern const char* const POSITION_NAMES[9];

// The example header: flags 0x107F, 5 s, black, full screen 640 x 480,
// cross-fade only, gamma 1, white "Courier" of height -13 straight over the picture.
void ShowSetDefaults(SlideShow* show);

// "#RRGGBB" or a few names into 0x00BBGGRR.
bool ParseColour(const std::string& text, COLORREF* colour);
std::string FormatColour(COLORREF colour);
// A comma-separated list of effect names, "all", "none" or a number; on
// failure `unknown` (may be null) receives the item that is none of these.
bool ParseEffects(const std::string& text, uint32_t* mask, std::string* unknown = nullptr);
// Names of the set bits, in the table's order; the bits without a name
// together as one hexadecimal number ("0x300").
std::vector<std::string> BitNames(uint32_t bits, const NamedBit* names, int count);
// BitNames comma-separated, "none" for none.
std::string FormatBits(uint32_t bits, const NamedBit* names, int count);
// "full", "fit" or "WxH".
bool ParseWindow(const std::string& text, int32_t* mode, int32_t* width, int32_t* height);
bool ParsePosition(const std::string& text, int32_t* position);
bool ParseFloat(const std::string& text, float* value);
