// Screenshots of an X server's root window, read from xwd's dump into the
// same Image record PNG snapshots use, so a real screen and the virtual
// screen can be compared pixel for pixel.
#pragma once

#include <string>

#include "tests/support/png_snapshot.h"

// Reads xwd's output (the 32-bit direct-colour formats a 24-bit server
// writes); false for anything else.
bool ReadXwd(const std::string& bytes, Image& image);
// Runs xwd on `display` and reads the root window; false when it cannot.
bool CaptureRoot(const std::string& display, Image& image);
