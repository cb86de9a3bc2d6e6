// What the SDL screen does on the desktop where SDL alone does not do it as
// a Win32 desktop would. The link is chosen once, when the screen is made:
// on X11 a few Xlib calls beside SDL (x11_link.cpp), because SDL waits
// without limit for a window manager to map, unmap and make full screen, and
// Xlib's default error handler ends the process for a window the desktop
// destroyed; elsewhere (Wayland) SDL's own calls (desktop_link.cpp).
#pragma once

#include <SDL.h>

#include <memory>

namespace vorlix {

// What a raw desktop event (SDL_SYSWMEVENT) says about a window.
struct DesktopNotice {
  enum class Kind { none, destroyed, propertyChanged };
  Kind kind = Kind::none;
  SDL_Window* window = nullptr;  // one of the link's windows
};

class DesktopLink {
 public:
  virtual ~DesktopLink() = default;

  // A window the screen has just made, before anything else is asked about it.
  virtual void adopt(SDL_Window* window) = 0;
  // The window is no longer the screen's (SDL destroys it now or later).
  virtual void release(SDL_Window* window) = 0;

  // Shows the window; true when it is shown once this returns, false when
  // the desktop's events will tell (SDL_WINDOWEVENT_SHOWN).
  virtual bool show(SDL_Window* window) = 0;
  // Hides the window: the request is on its way to the desktop when this
  // returns, and whatever the program asks next comes after it.
  virtual void hide(SDL_Window* window) = 0;
  // Before the window is destroyed: true when it was hidden here, so that
  // SDL, asking the desktop later, finds nothing to wait for.
  virtual bool hideBeforeDestroying(SDL_Window* window) = 0;
  // A window shown for the first time takes the keyboard, as Win32's
  // ShowWindow activates.
  virtual void shownFirst(SDL_Window* window) = 0;

  // True when full screen is the window's own request to the window
  // manager (setFullScreen), not SDL's full screen, which waits for the
  // window manager each time the window is shown.
  virtual bool ownsFullScreen() const = 0;
  // Set before the window is mapped, full screen is its initial state; on a
  // mapped window it is asked for (or given up).
  virtual void setFullScreen(SDL_Window* window, bool fullScreen, bool mapped) = 0;

  // Asks the desktop for the frame it will draw around the unmapped window
  // and waits up to `timeoutMs` for the answer, which SDL then reports as
  // the window's borders; false when the desktop cannot tell before the
  // window is shown.
  virtual bool learnFrameBeforeShown(SDL_Window* window, int timeoutMs) = 0;

  // What a raw desktop event says, when it concerns one of the link's windows.
  virtual DesktopNotice noticeOf(const SDL_Event& event) const = 0;
  // True once a request on the window has failed because the desktop
  // destroyed it, whether or not its destruction has been seen yet.
  virtual bool gone(SDL_Window* window) const = 0;
  // Waits until the desktop has carried out the requests made so far, and
  // any error they cause has arrived while the link's handling is in place.
  virtual void finishRequests() = 0;
  // Sends the requests made so far, without waiting for the desktop.
  virtual void sendRequests() = 0;

  // The desktop's scale for text (Xft.dpi / 96 on X11), read when the link
  // was made; 1 where the desktop sets none.
  virtual double textScale() const = 0;
};

// The link for the desktop SDL's video has started on.
std::unique_ptr<DesktopLink> MakeDesktopLink();
// The X11 link, or null when SDL's video is not X11 or Xlib is not in the
// process.
std::unique_ptr<DesktopLink> MakeX11Link();

}  // namespace vorlix
