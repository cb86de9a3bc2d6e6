// Names of what the extension block carries, as the options and --info
// spell them: the show's extension flags and the motions of a picture.
#pragma once

#include <cstdint>
#include <string>

#include "show_extension.h"
#include "show_settings.h"

extern const NamedBit EXTENSION_FLAG_NAMES[];
extern const int EXTENSION_FLAG_NAME_COUNT;
// Indexed by MOTION_ value.
extern const char* const MOTION_NAMES[MOTION_COUNT];

// The motion's name; an unknown value as "unknown (N)".
std::string MotionName(uint32_t motion);
// The effect bit's name, "show's choice" for 0, several bits by FormatBits.
std::string EffectName(uint32_t effect);
