// What a show carries beyond its fixed header: per picture a display time, a
// transition effect and a motion; per show a flags word and further numbered
// values. It is stored in the payload's extension block, which a player that
// predates it never reads (payload_extension.h); a show without the block, or
// with a damaged one, has this record all zero, and zero everywhere means
// "as the header says".
//
// Adding a per-show setting: a bit in `flags` (below), or a new `uint32_t`
// field here plus one row in EXTENSION_SHOW_VALUES (payload_extension.cpp)
// with the next unused key. Adding a per-picture setting: a field at the end
// of `PictureExtra` and one line in each of EncodePicture and DecodePicture;
// older blocks then read it as 0.
#pragma once

#include <cstdint>

#include "view/motion_rule.h"  // the MOTION_ kinds a picture stores

// Bits of `ShowExtension::flags`; unknown bits are kept and ignored.
enum : uint32_t {
  EXTENSION_LOOP_MUSIC = 0x0001,  // the music starts again at its end for as long as the show runs
  EXTENSION_NO_HINT = 0x0002,     // the first picture shows no hint of the help key
  EXTENSION_KIOSK = 0x0004,       // keys, clicks and the wheel do nothing; only `kioskExit` ends the show
};

// One picture's additions, by entry index.
struct PictureExtra {
  float seconds;    // time on screen after its change; 0 = the show's delay
  uint32_t effect;  // one EFFECT_ bit for the change into this picture; 0 = the show's choice
  uint32_t motion;  // MOTION_ value; unknown values are taken as MOTION_NONE
};

// A key combination as `kioskExit` holds it: the virtual-key code in the
// low byte and the modifiers that must be held, exactly, above it.
enum : uint32_t {
  KEYS_ALT = 0x0100,
  KEYS_CONTROL = 0x0200,
  KEYS_SHIFT = 0x0400,
  KEYS_KIOSK_EXIT = KEYS_CONTROL | KEYS_ALT | 'Q',  // a kiosk show's exit when it names none
};

struct ShowExtension {
  uint32_t flags;           // EXTENSION_ bits
  PictureExtra* pictures;   // `pictureCount` slots, or null
  int32_t pictureCount;     // at most the entry count
  uint32_t kioskExit;       // KEYS_ combination that ends a kiosk show; 0 = KEYS_KIOSK_EXIT
};

// The picture's additions, or null when the show has none for entry `index`.
const PictureExtra* ShowPictureExtra(const ShowExtension* extension, int32_t index);

// True when `extension` holds nothing that a block would need to store.
bool ShowExtensionEmpty(const ShowExtension* extension);

// Releases `pictures` and zeroes the record.
void ShowExtensionRelease(ShowExtension* extension);
