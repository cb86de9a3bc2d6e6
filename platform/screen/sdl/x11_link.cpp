// Xlib's functions are looked up in the copy already in the process
// (RTLD_NOLOAD): linked with SDL, or loaded by it at run time. Each is
// looked up once; a missing one makes its call do nothing.
#include "screen/sdl/x11_link.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace vorlix {

namespace {

struct XlibCalls {
  bool loaded = false;
  XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
  int (*mapRaised)(Display*, Window) = nullptr;
  int (*unmapWindow)(Display*, Window) = nullptr;
  int (*flush)(Display*) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  Display* (*openDisplay)(const char*) = nullptr;
  int (*closeDisplay)(Display*) = nullptr;
  char* (*getDefault)(Display*, const char*, const char*) = nullptr;
  Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
  int (*changeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int) = nullptr;
  int (*deleteProperty)(Display*, Window, Atom) = nullptr;
  Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
};

template <typename F>
void Find(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
}

const XlibCalls& Xlib() {
  static XlibCalls calls = [] {
    XlibCalls c;
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return c;
    Find(library, "XSetErrorHandler", c.setErrorHandler);
    Find(library, "XMapRaised", c.mapRaised);
    Find(library, "XUnmapWindow", c.unmapWindow);
    Find(library, "XFlush", c.flush);
    Find(library, "XSync", c.sync);
    Find(library, "XOpenDisplay", c.openDisplay);
    Find(library, "XCloseDisplay", c.closeDisplay);
    Find(library, "XGetDefault", c.getDefault);
    Find(library, "XInternAtom", c.internAtom);
    Find(library, "XChangeProperty", c.changeProperty);
    Find(library, "XDeleteProperty", c.deleteProperty);
    Find(library, "XSendEvent", c.sendEvent);
    c.loaded = true;
    return c;
  }();
  return calls;
}

// Windows the server has said are gone; errors arrive on SDL's connection,
// on whichever thread made the failing request, and may come as late as
// the process's exit, so the record is never destroyed.
struct GoneWindows {
  std::mutex mutex;
  std::set<unsigned long> ids;
};
GoneWindows& Gone() {
  static GoneWindows* gone = new GoneWindows;
  return *gone;
}

int RecordError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    std::lock_guard<std::mutex> lock(Gone().mutex);
    Gone().ids.insert(error->resourceid);
  }
  return 0;
}

struct X11Target {
  Display* display = nullptr;
  Window window = 0;
};

X11Target TargetOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return X11Target{info.info.x11.display, info.info.x11.window};
}

}  // namespace

bool X11LinkReady() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "x11") == 0 && Xlib().loaded;
}

void X11KeepErrorsFromEndingTheProcess() {
  if (X11LinkReady() && Xlib().setErrorHandler) Xlib().setErrorHandler(RecordError);
}

bool X11WindowGone(SDL_Window* window) {
  unsigned long id = X11WindowOf(window);
  std::lock_guard<std::mutex> lock(Gone().mutex);
  return id != 0 && Gone().ids.count(id) != 0;
}

unsigned long X11WindowOf(SDL_Window* window) { return TargetOf(window).window; }

void* X11ConnectionOf(SDL_Window* window) { return TargetOf(window).display; }

void X11Sync(void* connection) {
  if (connection && Xlib().sync) Xlib().sync(static_cast<Display*>(connection), False);
}

unsigned long X11DestroyedWindow(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == DestroyNotify ? x.xdestroywindow.window : 0;
}

unsigned long X11PropertyChangedWindow(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == PropertyNotify ? x.xproperty.window : 0;
}

bool X11MapWithoutWaiting(SDL_Window* window) {
  X11Target t = TargetOf(window);
  if (!t.display || !Xlib().mapRaised || !Xlib().flush) return false;
  Xlib().mapRaised(t.display, t.window);
  Xlib().flush(t.display);
  return true;
}

bool X11SetFullScreenState(SDL_Window* window, bool fullScreen, bool mapped) {
  X11Target t = TargetOf(window);
  const XlibCalls& x = Xlib();
  if (!t.display || !x.internAtom || !x.changeProperty || !x.deleteProperty || !x.sendEvent || !x.flush) return false;
  Atom state = x.internAtom(t.display, "_NET_WM_STATE", False);
  Atom full = x.internAtom(t.display, "_NET_WM_STATE_FULLSCREEN", False);
  if (!mapped) {
    if (fullScreen)
      x.changeProperty(t.display, t.window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&full),
                       1);
    else
      x.deleteProperty(t.display, t.window, state);
  } else {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = t.window;
    e.xclient.message_type = state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = fullScreen ? 1 : 0;  // add or remove
    e.xclient.data.l[1] = long(full);
    e.xclient.data.l[3] = 1;  // a normal application asks
    x.sendEvent(t.display, DefaultRootWindow(t.display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }
  x.flush(t.display);
  return true;
}

bool X11UnmapAndSync(SDL_Window* window) {
  X11Target t = TargetOf(window);
  if (!t.display || !Xlib().unmapWindow || !Xlib().sync) return false;
  Xlib().unmapWindow(t.display, t.window);
  Xlib().sync(t.display, False);
  return true;
}

std::optional<double> X11ResourceDpi() {
  const XlibCalls& x = Xlib();
  if (!x.openDisplay || !x.closeDisplay || !x.getDefault) return std::nullopt;
  Display* display = x.openDisplay(nullptr);
  if (!display) return std::nullopt;
  std::optional<double> dpi;
  if (const char* text = x.getDefault(display, "Xft", "dpi")) {
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end != text && value > 0) dpi = value;
  }
  x.closeDisplay(display);
  return dpi;
}

}  // namespace vorlix
