// The X11 libraries are the ones SDL itself loads at run time, tried by the
// same file names; the display is tried with a connection of its own, made
// and closed at once, through the library just found. Nothing here is kept
// loaded: it runs only once the show has already failed to start.
#include "screen/sdl/desktop_reason.h"

#include <dlfcn.h>

#include <cstdlib>

namespace vorlix {

namespace {

// SDL's X11 video cannot start without these two.
const char* const kX11Libraries[] = {"libX11.so.6", "libXext.so.6"};

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The first X11 library that cannot be loaded, or empty.
std::string MissingX11Library() {
  for (const char* name : kX11Libraries) {
    void* library = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    if (!library) return name;
    dlclose(library);
  }
  return "";
}

bool DisplayAnswers(const std::string& display) {
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!library) return false;
  using Open = void* (*)(const char*);
  using Close = int (*)(void*);
  auto open = reinterpret_cast<Open>(dlsym(library, "XOpenDisplay"));
  auto close = reinterpret_cast<Close>(dlsym(library, "XCloseDisplay"));
  bool answers = false;
  if (open && close) {
    if (void* connection = open(display.c_str())) {
      answers = true;
      close(connection);
    }
  }
  dlclose(library);
  return answers;
}

}  // namespace

std::string DesktopUnavailableReason(const std::string& sdlWhy) {
  const std::string display = Environment("DISPLAY"), wayland = Environment("WAYLAND_DISPLAY");
  if (sdlWhy.rfind("Wayland", 0) == 0 || sdlWhy.rfind("the Wayland", 0) == 0) return sdlWhy;
  if (display.empty())
    return wayland.empty() ? "no desktop is running here (neither DISPLAY nor WAYLAND_DISPLAY is set)" : sdlWhy;
  const std::string missing = MissingX11Library();
  if (!missing.empty())
    return "the X11 library " + missing + " is not installed, which showing windows on the display " + display +
           " needs";
  if (!DisplayAnswers(display))
    return "the display " + display + " does not answer (no X server runs there, or it does not let this user in)";
  return sdlWhy;
}

}  // namespace vorlix
