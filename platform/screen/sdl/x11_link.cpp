// The X11 link: the few Xlib calls the SDL screen needs and SDL does not
// offer, taken from the Xlib already in the process (RTLD_NOLOAD: linked with
// SDL, or loaded by it at run time), so the screen adds no library of its
// own. Requests go on SDL's own connection, found through its windows, so
// they are ordered with SDL's.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "screen/sdl/desktop_link.h"

namespace vorlix {

namespace {

// Every Xlib function the link calls, each named once: the table's members
// take their types from Xlib's own declarations.
#define VORLIX_XLIB_CALLS(X) \
  X(XSetErrorHandler)        \
  X(XMapRaised)              \
  X(XUnmapWindow)            \
  X(XFlush)                  \
  X(XSync)                   \
  X(XEventsQueued)           \
  X(XOpenDisplay)            \
  X(XCloseDisplay)           \
  X(XGetDefault)             \
  X(XInternAtom)             \
  X(XChangeProperty)         \
  X(XDeleteProperty)         \
  X(XGetWindowProperty)      \
  X(XFree)                   \
  X(XSendEvent)

struct XlibCalls {
#define VORLIX_XLIB_MEMBER(name) decltype(&::name) name = nullptr;
  VORLIX_XLIB_CALLS(VORLIX_XLIB_MEMBER)
#undef VORLIX_XLIB_MEMBER
};

// The calls, when Xlib is in the process and has every one of them.
const XlibCalls* Xlib() {
  static const std::optional<XlibCalls> calls = []() -> std::optional<XlibCalls> {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return std::nullopt;
    XlibCalls c;
    bool complete = true;
#define VORLIX_XLIB_FIND(name)                                          \
  c.name = reinterpret_cast<decltype(c.name)>(dlsym(library, #name)); \
  complete = complete && c.name;
    VORLIX_XLIB_CALLS(VORLIX_XLIB_FIND)
#undef VORLIX_XLIB_FIND
    if (!complete) return std::nullopt;
    return c;
  }();
  return calls ? &*calls : nullptr;
}

// The X protocol errors the screen's windows cause. Errors arrive on
// whichever thread made the failing request, and may come as late as the
// process's exit, so the record is never destroyed. Every error on SDL's
// connection is ours: the desktop destroys windows at any time (ours, or
// the frame it drew around one), and every later request SDL or the link
// makes about one fails, whatever it asked (a window, its drawable, a
// coordinate through its frame, its focus, the graphics context freed with
// it). So is an error on another connection that names one of the screen's
// windows (ever made: late errors name freed ones too), as SDL wakes its
// waits by sending to them through a second connection. A window of the
// screen found gone is marked so. Any other error, of another connection of
// the process, goes to the handler that was in place before (SDL's, which
// ends the process as Xlib's does).
struct ErrorRecord {
  std::mutex mutex;
  std::set<unsigned long> ours, gone;
  Display* connection = nullptr;  // SDL's, once a window has shown it
  XErrorHandler previous = nullptr;
};
ErrorRecord& Errors() {
  static ErrorRecord* record = new ErrorRecord;
  return *record;
}

int RecordError(Display* display, XErrorEvent* error) {
  XErrorHandler previous;
  {
    ErrorRecord& r = Errors();
    std::lock_guard<std::mutex> lock(r.mutex);
    const bool aboutOurs = r.ours.count(error->resourceid) != 0;
    if (aboutOurs && (error->error_code == BadWindow || error->error_code == BadDrawable))
      r.gone.insert(error->resourceid);
    if (aboutOurs || display == r.connection) return 0;
    previous = r.previous;
  }
  return previous ? previous(display, error) : 0;
}

void KeepErrorsFromEndingTheProcess(const XlibCalls& x) {
  XErrorHandler before = x.XSetErrorHandler(RecordError);
  // A second screen while the first lives finds the link's own handler.
  std::lock_guard<std::mutex> lock(Errors().mutex);
  if (before != RecordError) Errors().previous = before;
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

// Xft.dpi from the server's resources (desktops set it for HiDPI screens).
// Text may be made before the first window, and SDL's connection can only
// be reached through one of its windows: the resources are read through a
// short connection of their own. A server that has just let a client go
// may refuse the next one for a moment (Xvfb under load does), so it gets a
// few tries 20 ms apart, as SDL's own connection does.
std::optional<double> ResourceDpi(const XlibCalls& x) {
  Display* display = x.XOpenDisplay(nullptr);
  for (int attempt = 0; !display && attempt < 4; ++attempt) {
    SDL_Delay(20);
    display = x.XOpenDisplay(nullptr);
  }
  if (!display) return std::nullopt;
  std::optional<double> dpi;
  if (const char* text = x.XGetDefault(display, "Xft", "dpi")) {
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end != text && value > 0) dpi = value;
  }
  x.XCloseDisplay(display);
  return dpi;
}

class X11Link final : public DesktopLink {
 public:
  explicit X11Link(const XlibCalls& x) : x_(x) {
    KeepErrorsFromEndingTheProcess(x_);
    // The raw X events tell when the desktop destroys one of our windows,
    // and when it tells a frame through a property.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (std::optional<double> dpi = ResourceDpi(x_)) textScale_ = *dpi / 96.0;
  }

  void adopt(SDL_Window* window) override {
    X11Target t = TargetOf(window);
    if (!t.display) return;
    display_ = t.display;
    windows_[t.window] = window;
    std::lock_guard<std::mutex> lock(Errors().mutex);
    Errors().connection = t.display;
    Errors().ours.insert(t.window);
  }

  void release(SDL_Window* window) override {
    for (auto it = windows_.begin(); it != windows_.end(); ++it)
      if (it->second == window) {
        windows_.erase(it);
        return;
      }
  }

  bool show(SDL_Window* window) override {
    X11Target t = TargetOf(window);
    if (!t.display) {
      SDL_ShowWindow(window);
      return true;
    }
    // SDL's own showing waits for the window manager to map the window,
    // without limit; here the request goes out and SDL learns the outcome
    // from the server's events.
    x_.XMapRaised(t.display, t.window);
    x_.XFlush(t.display);
    return false;
  }

  // SDL's own hiding waits for the window manager to unmap the window,
  // without limit. Here the request goes out and nothing waits: the server
  // takes a connection's requests in order, so what the program asks next
  // finds the window unmapped, and a full-screen window's going, after which
  // the server repaints all that it covered, costs the program no wait (it
  // was most of the time from Escape to a show's end on a 4K screen).
  void hide(SDL_Window* window) override {
    if (!unmapAndFlush(window)) SDL_HideWindow(window);
  }

  // SDL hides a window before destroying it, and waits for the window
  // manager to have unmapped it, unless the server says it is unmapped
  // already: unmapped here first, it has nothing to wait for.
  bool hideBeforeDestroying(SDL_Window* window) override { return unmapAndFlush(window); }

  // A bare X server (no window manager) gives the keyboard to none.
  void shownFirst(SDL_Window* window) override { SDL_SetWindowInputFocus(window); }

  bool ownsFullScreen() const override { return true; }

  void setFullScreen(SDL_Window* window, bool fullScreen, bool mapped) override {
    X11Target t = TargetOf(window);
    if (!t.display) return;
    Atom state = x_.XInternAtom(t.display, "_NET_WM_STATE", False);
    Atom full = x_.XInternAtom(t.display, "_NET_WM_STATE_FULLSCREEN", False);
    if (!mapped) {
      if (fullScreen)
        x_.XChangeProperty(t.display, t.window, state, XA_ATOM, 32, PropModeReplace,
                           reinterpret_cast<unsigned char*>(&full), 1);
      else
        x_.XDeleteProperty(t.display, t.window, state);
    } else {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = t.window;
      e.xclient.message_type = state;
      e.xclient.format = 32;
      e.xclient.data.l[0] = fullScreen ? 1 : 0;  // add or remove
      e.xclient.data.l[1] = long(full);
      e.xclient.data.l[3] = 1;  // a normal application asks
      sendToRoot(t.display, e);
    }
    x_.XFlush(t.display);
  }

  // An EWMH window manager answers _NET_REQUEST_FRAME_EXTENTS for a window
  // it does not manage yet by setting _NET_FRAME_EXTENTS on it; SDL reads the
  // property when told it changed. Only a window manager that runs and says
  // it answers is asked.
  bool learnFrameBeforeShown(SDL_Window* window, int timeoutMs) override {
    X11Target t = TargetOf(window);
    if (!t.display || !managerAnswersFrameRequests(t.display)) return false;
    Atom extents = x_.XInternAtom(t.display, "_NET_FRAME_EXTENTS", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = t.window;
    e.xclient.message_type = x_.XInternAtom(t.display, "_NET_REQUEST_FRAME_EXTENTS", False);
    e.xclient.format = 32;
    sendToRoot(t.display, e);
    x_.XFlush(t.display);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      SDL_PumpEvents();
      if (windowProperty(t.display, t.window, extents, XA_CARDINAL, 4)) {
        SDL_PumpEvents();  // SDL takes the change it was told of meanwhile
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      // The answer may already have been read with the property's reply,
      // and then nothing new comes on the connection to wake the wait.
      if (x_.XEventsQueued(t.display, QueuedAlready) > 0) continue;
      pollfd ready{ConnectionNumber(t.display), POLLIN, 0};
      poll(&ready, 1, int(left.count()));
    }
  }

  DesktopNotice noticeOf(const SDL_Event& event) const override {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return {};
    const XEvent& x = event.syswm.msg->msg.x11.event;
    DesktopNotice notice;
    Window about = 0;
    if (x.type == DestroyNotify) notice.kind = DesktopNotice::Kind::destroyed, about = x.xdestroywindow.window;
    else if (x.type == PropertyNotify) notice.kind = DesktopNotice::Kind::propertyChanged, about = x.xproperty.window;
    auto it = windows_.find(about);
    if (it == windows_.end()) return {};
    notice.window = it->second;
    return notice;
  }

  bool gone(SDL_Window* window) const override {
    X11Target t = TargetOf(window);
    std::lock_guard<std::mutex> lock(Errors().mutex);
    return t.window != 0 && Errors().gone.count(t.window) != 0;
  }

  // SDL puts Xlib's own handler back when its video ends, and an error
  // still under way then would end the process there.
  void finishRequests() override {
    if (display_) x_.XSync(display_, False);
  }

  void sendRequests() override {
    if (display_) x_.XFlush(display_);
  }

  double textScale() const override { return textScale_; }

 private:
  bool unmapAndFlush(SDL_Window* window) {
    X11Target t = TargetOf(window);
    if (!t.display) return false;
    x_.XUnmapWindow(t.display, t.window);
    x_.XFlush(t.display);
    return true;
  }

  void sendToRoot(Display* display, XEvent& e) {
    x_.XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }

  // The first `count` items of a property of `window`, if it has one of `type`.
  std::optional<std::vector<unsigned long>> windowProperty(Display* display, Window window, Atom property,
                                                           Atom type, long count) {
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    std::optional<std::vector<unsigned long>> result;
    if (x_.XGetWindowProperty(display, window, property, 0, count, False, type, &actual, &format, &items, &after,
                              &value) == Success &&
        actual == type && format == 32 && value) {
      const long* longs = reinterpret_cast<const long*>(value);  // Xlib hands 32-bit items as longs
      result.emplace(longs, longs + items);
    }
    if (value) x_.XFree(value);
    return result;
  }

  // A window manager runs when the window it names on the root names itself
  // (a stale name left by one that ended names a window gone or another's);
  // it answers frame requests when it lists them as supported.
  bool managerAnswersFrameRequests(Display* display) {
    Window root = DefaultRootWindow(display);
    Atom checkAtom = x_.XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto check = windowProperty(display, root, checkAtom, XA_WINDOW, 1);
    if (!check || check->size() != 1) return false;
    const Window manager = Window((*check)[0]);
    auto self = windowProperty(display, manager, checkAtom, XA_WINDOW, 1);
    if (!self || self->size() != 1 || Window((*self)[0]) != manager) return false;
    auto supported = windowProperty(display, root, x_.XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 4096);
    if (!supported) return false;
    const Atom request = x_.XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    for (unsigned long atom : *supported)
      if (Atom(atom) == request) return true;
    return false;
  }

  const XlibCalls& x_;
  Display* display_ = nullptr;
  std::map<Window, SDL_Window*> windows_;
  double textScale_ = 1.0;
};

}  // namespace

std::unique_ptr<DesktopLink> MakeX11Link() {
  // Asked only once SDL's X11 video runs, which has Xlib in the process.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_strcmp(driver, "x11") != 0) return nullptr;
  const XlibCalls* x = Xlib();
  return x ? std::make_unique<X11Link>(*x) : nullptr;
}

}  // namespace vorlix
