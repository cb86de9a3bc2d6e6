// The few Xlib calls the SDL screen needs and SDL does not offer: mapping
// and unmapping a window without waiting for the window manager, keeping X
// protocol errors from ending the process, and the desktop's Xft.dpi. They
// are taken from the Xlib that SDL has already loaded into the process, so
// the screen adds no library of its own; without one (Wayland) every call
// here does nothing.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace vorlix {

// Xlib as SDL uses it, once SDL's video runs on X11; false elsewhere.
bool X11LinkReady();
// Installs an error handler that records failures instead of ending the
// process: a window the desktop destroyed makes every later request on it
// fail, and Xlib's default handler would exit from inside SDL.
void X11KeepErrorsFromEndingTheProcess();
// True once a request on `window` has failed because the window is gone.
bool X11WindowGone(SDL_Window* window);

// Asks for the window to be mapped (and raised) or unmapped, and returns at
// once; SDL learns the outcome from the server's events.
bool X11MapWithoutWaiting(SDL_Window* window);
// Unmaps and waits only for the server (not the window manager) to have
// done it, so that SDL finds the window unmapped and does not wait either.
bool X11UnmapAndSync(SDL_Window* window);

// Full screen as the window's own request to the window manager: set
// before mapping, it is the window's initial state; on a mapped window it is
// asked for (or given up) through the root window. SDL's own full screen
// waits for the window manager each time the window is shown.
bool X11SetFullScreenState(SDL_Window* window, bool fullScreen, bool mapped);

// The X window a raw X event (SDL_SYSWMEVENT) says was destroyed, else 0.
unsigned long X11DestroyedWindow(const SDL_Event& event);
// The X window whose property a raw X event says changed, else 0 (the
// window manager tells a frame's size through one, at any time).
unsigned long X11PropertyChangedWindow(const SDL_Event& event);

// SDL's connection to the X server, found through one of its windows
// (null elsewhere), and a round trip on it: errors of requests made so far
// arrive while the handler above is in place. SDL puts Xlib's own handler
// back when its video ends, and an error still under way then would end the
// process there.
void* X11ConnectionOf(SDL_Window* window);
void X11Sync(void* connection);

// The X window behind an SDL window, 0 when there is none.
unsigned long X11WindowOf(SDL_Window* window);

// Xft.dpi from the server's resources (desktops set it for HiDPI screens),
// if there is one; read through a short connection of its own.
std::optional<double> X11ResourceDpi();

}  // namespace vorlix
