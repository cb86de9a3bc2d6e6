// --info --check: every picture decoded from the show's own file, where the
// player meets it, with the player's loader, and each that would not show named.
#pragma once

#include <string>

#include "show_reading.h"

// Names on standard error each picture that would not show; returns how many.
int CheckShowPictures(const std::string& path, const OpenShow& open);
