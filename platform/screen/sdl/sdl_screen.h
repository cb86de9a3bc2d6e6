// The real desktop as a screen: X11 or Wayland through SDL2, one SDL window
// per top-level window. This header is free of SDL so that the choice of
// screen and the tests can name the backend without seeing SDL.
#pragma once

#include <memory>
#include <string>

#include "internal/bridge.h"
#include "screen/screen.h"

namespace vorlix {

// `options` is what follows "sdl:" in VORLIX_SCREEN: empty for the desktop's
// own depth, "8" for an emulated 256-colour palette display. Never null: when
// no display can be opened the screen says so once on stderr, every window
// creation fails and message boxes go to stderr.
std::unique_ptr<Screen> CreateSdlScreen(const std::string& options);

}  // namespace vorlix
