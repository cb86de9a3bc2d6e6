// Names of the extension block's values, shared by the options and --info.
#include "extension_names.h"

const NamedBit EXTENSION_FLAG_NAMES[] = {
    {"loop-music", EXTENSION_LOOP_MUSIC},
    {"no-hint", EXTENSION_NO_HINT},
    {"kiosk", EXTENSION_KIOSK},
};
// Computed here because the header declares the array without a size, and sizeof needs the
// initializer in view.
const int EXTENSION_FLAG_NAME_COUNT = sizeof EXTENSION_FLAG_NAMES / sizeof EXTENSION_FLAG_NAMES[0];

const char* const MOTION_NAMES[MOTION_COUNT] = {"none",     "zoom-in", "zoom-out", "pan-left",
                                                "pan-right", "pan-up",  "pan-down"};

std::string MotionName(uint32_t motion) {
  if (motion < MOTION_COUNT) return MOTION_NAMES[motion];
  return "unknown (" + std::to_string(motion) + ")";
}

std::string EffectName(uint32_t effect) {
  // Zero has no bit for FormatBits to name, so it is answered before the table is consulted.
  if (effect == 0) return "show's choice";
  return FormatBits(effect, EFFECT_NAMES, EFFECT_NAME_COUNT);
}
