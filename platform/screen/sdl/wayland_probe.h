// A look at the Wayland compositor before SDL connects to it: whether it
// offers a seat (SDL's Wayland start crashes without one). Spoken over the
// compositor's socket in the plain wire protocol, so it needs no Wayland
// library; one round trip.
#pragma once

#include <string>

namespace vorlix {

struct WaylandDesktop {
  bool reached = false;  // the compositor answered
  bool hasSeat = false;
  std::string why;       // when not reached
};

// WAYLAND_DISPLAY (or wayland-0) under XDG_RUNTIME_DIR, or an absolute path.
// Gives up after `timeoutMs` without an answer.
WaylandDesktop ProbeWaylandDesktop(int timeoutMs);

}  // namespace vorlix
