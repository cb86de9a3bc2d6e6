// Why a show could not open a desktop, in words its recipient can act on:
// the display that does not answer, by name, or the X11 library that is
// missing, by its file name, rather than SDL's "No available video device".
#pragma once

#include <string>

namespace vorlix {

// Looks at the machine after SDL's video failed to start: no desktop named
// at all, an X11 client library SDL loads that is not installed, or an X
// display that does not answer. `sdlWhy` is what SDL said, kept when none
// of these is the cause (a Wayland reason, for one).
std::string DesktopUnavailableReason(const std::string& sdlWhy);

}  // namespace vorlix
