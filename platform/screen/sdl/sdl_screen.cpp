// The SDL screen's life, facts, clock and waiting. SDL's video subsystem is
// started when the screen is made; when it cannot be (no X11 or Wayland
// display), the screen stays usable but closed: one clear line on stderr,
// every window creation fails, so a program ends the way it does when
// CreateWindowExA fails, instead of hanging or crashing.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

#include "screen/sdl/desktop_reason.h"
#include "screen/sdl/sdl_backend.h"
#include "screen/sdl/sdl_screen.h"
#include "screen/sdl/wayland_probe.h"

namespace vorlix {

namespace {

// Hints that make SDL behave as a Win32 desktop does, set before SDL starts.
void SetDesktopHints() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");           // Ctrl+C ends the process as usual
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");      // only SPI_SETSCREENSAVEACTIVE inhibits it
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0"); // a full-screen show stays up
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");     // the first click is delivered
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
}

bool LibraryLoads(const char* name) {
  void* library = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
  if (library) dlclose(library);
  return library != nullptr;
}

// Hints that depend on the desktop SDL has found, set before any window.
void SetDriverHints(const char* driver) {
  // On X11 the window's framebuffer is the server's shared memory, written
  // by rows; SDL's alternative, a texture drawn through OpenGL, starts a GL
  // context per window and is slower on software GL. Wayland has no plain
  // framebuffer: there the texture is the only way to show pixels.
  if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A Wayland window is made for desktop OpenGL (libGL.so.1 over EGL), and
  // SDL's texture goes through it first; many Wayland systems have only EGL
  // and OpenGL ES, where making the window fails ("EGL not initialized").
  // There windows and the texture are made for OpenGL ES 2 instead.
  if (driver && std::strcmp(driver, "wayland") == 0 && !LibraryLoads("libGL.so.1") &&
      LibraryLoads("libGLESv2.so.2")) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
  }
}

// Without a session bus to find, libdbus would start one (dbus-launch, a
// dozen execs and tens of milliseconds) for SDL's screen-saver inhibition,
// and a bus made that way has no screen saver on it to talk to. An address
// libdbus does not know makes it give up at once.
void KeepDbusFromStartingABus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    std::string socket = std::string(runtime) + "/bus";
    if (access(socket.c_str(), F_OK) == 0) return;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// SDL's X11 start opens an input method for its text input, which this
// screen never uses (characters come from the keys, see sdl_events.cpp); the
// input method reads the locale's compose table as it opens, some 5000
// lines and about 20 ms before the first window. While SDL starts, the
// compose file is an empty one; the user's own is back for everything after.
class ComposeTableSkipped {
 public:
  ComposeTableSkipped() {
    const char* own = std::getenv(kName);
    hadOwn_ = own != nullptr;
    if (hadOwn_) own_ = own;
    setenv(kName, "/dev/null", 1);
  }
  ~ComposeTableSkipped() {
    if (hadOwn_) setenv(kName, own_.c_str(), 1);
    else unsetenv(kName);
  }
  ComposeTableSkipped(const ComposeTableSkipped&) = delete;
  ComposeTableSkipped& operator=(const ComposeTableSkipped&) = delete;

 private:
  static constexpr const char* kName = "XCOMPOSEFILE";
  bool hadOwn_ = false;
  std::string own_;
};

int InitVideoWithoutComposeTable() {
  ComposeTableSkipped skipped;
  return SDL_InitSubSystem(SDL_INIT_VIDEO);
}

// True when SDL is going to try Wayland first: asked for by name, or the
// only desktop there is.
bool WaylandComesFirst() {
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  if (wanted && *wanted) return std::strncmp(wanted, "wayland", 7) == 0;
  const char* display = std::getenv("DISPLAY");
  return !display || !*display;
}

// SDL's Wayland start crashes on a compositor that offers no seat (no
// keyboard, no pointer: a headless one). Such a desktop is refused here
// with a reason instead; so is one that does not answer.
bool WaylandUsable(std::string& why) {
  if (!WaylandComesFirst() || std::getenv("WAYLAND_SOCKET")) return true;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if ((!name || !*name) && (!runtime || !*runtime)) return true;  // SDL finds nothing and says so
  WaylandDesktop desktop = ProbeWaylandDesktop(2000);
  if (!desktop.reached) {
    if (!name || !*name) return true;  // no default compositor: SDL goes on to the next driver
    why = "Wayland: " + desktop.why;
    return false;
  }
  if (!desktop.hasSeat) {
    why = "the Wayland desktop offers no seat (no keyboard or pointer), which SDL cannot start without";
    return false;
  }
  return true;
}

// Only a desktop counts as a display: SDL would otherwise fall back to its
// invisible offscreen driver. SDL_VIDEODRIVER in the environment still
// chooses any driver (the benchmarks use the offscreen one without X).
bool IsDesktopDriver(const char* name) {
  if (std::getenv("SDL_VIDEODRIVER")) return true;
  return name && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

// The screen number DISPLAY names (":0.1" is screen 1), 0 when none.
int XScreenNamed() {
  const char* display = std::getenv("DISPLAY");
  if (!display) return 0;
  const char* colon = std::strrchr(display, ':');
  const char* dot = colon ? std::strchr(colon, '.') : nullptr;
  return dot ? std::atoi(dot + 1) : 0;
}

// A display other than the first at the first one's origin is a separate X
// screen (DISPLAY=:0.1 names one). SDL finds a window's display, and so its
// X screen, by position, so it makes every window on the first X screen.
bool SeparateXScreen(int display) {
  SDL_Rect first, other;
  return display > 0 && SDL_GetDisplayBounds(0, &first) == 0 && SDL_GetDisplayBounds(display, &other) == 0 &&
         first.x == other.x && first.y == other.y;
}

// Where full-screen windows go and where the screen's (0, 0) lies:
// VORLIX_DISPLAY=N (SDL's numbering, 0 the primary); else the display with
// the pointer; else the primary. Separate X screens other than the first
// cannot have windows: that is said, and the first is used.
int ChooseDisplay() {
  const int count = SDL_GetNumVideoDisplays();
  if (const int screen = XScreenNamed(); screen > 0)
    std::fprintf(stderr, "vorlix: DISPLAY names X screen %d, but windows can only be made on X screen 0; showing there\n",
                 screen);
  if (const char* wanted = std::getenv("VORLIX_DISPLAY"); wanted && *wanted) {
    char* end = nullptr;
    long n = std::strtol(wanted, &end, 10);
    if (end == wanted || *end != 0 || n < 0 || n >= count) {
      std::fprintf(stderr, "vorlix: VORLIX_DISPLAY=%s is not a display from 0 to %d; using the primary\n", wanted,
                   count - 1);
      return 0;
    }
    if (SeparateXScreen(int(n))) {
      std::fprintf(stderr, "vorlix: VORLIX_DISPLAY=%ld is a separate X screen, where windows cannot be made; using 0\n", n);
      return 0;
    }
    return int(n);
  }
  if (count <= 1) return 0;
  SDL_Point pointer{0, 0};
  SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) == 0 && SDL_PointInRect(&pointer, &r)) return i;
  }
  return 0;
}

uint64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Starts SDL's video on a desktop. An X server that has just let a client go
// may refuse the next one for a moment (Xvfb under load does), so a named
// display gets a few tries 20 ms apart; a missing one still fails at once.
bool StartVideo(std::string& why) {
  if (!WaylandUsable(why)) return false;
  KeepDbusFromStartingABus();
  const char* display = std::getenv("DISPLAY");
  const int tries = display && *display ? 5 : 1;
  for (int attempt = 0; attempt < tries; ++attempt) {
    if (attempt > 0) SDL_Delay(20);
    if (InitVideoWithoutComposeTable() != 0) {
      why = SDL_GetError();
      continue;
    }
    if (IsDesktopDriver(SDL_GetCurrentVideoDriver())) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    why = "no X11 or Wayland desktop";
  }
  return false;
}

// Set by a handler that runs as the process ends, before the screen itself
// goes with the other statics.
bool g_processEnding = false;

}  // namespace

std::unique_ptr<Screen> CreateSdlScreen(const std::string& options) {
  return std::make_unique<SdlScreen>(options);
}

std::unique_ptr<Screen> CreateDesktopScreen(const std::string& options) { return CreateSdlScreen(options); }

SdlScreen::SdlScreen(const std::string& options) {
  startTicks_ = SteadyMilliseconds();
  bool emulate8 = options == "8";
  if (!options.empty() && !emulate8)
    std::fprintf(stderr, "vorlix: unknown SDL screen option \"%s\" (known: sdl:8); using the desktop's depth\n",
                 options.c_str());
  SetDesktopHints();
  std::string why;
  if (!StartVideo(why)) {
    // The cause as the show's recipient can act on it; the way round it,
    // which only someone who packs or tests shows needs, comes last.
    std::fprintf(stderr,
                 "vorlix: cannot open a display to show windows on: %s; "
                 "set VORLIX_SCREEN=virtual:1024x768x32 to run without one\n",
                 DesktopUnavailableReason(why).c_str());
    return;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  SetDriverHints(driver);
  link_ = MakeDesktopLink();
  display_ = ChooseDisplay();
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(display_, &mode) != 0 || mode.w <= 0 || mode.h <= 0 ||
      SDL_GetDisplayBounds(display_, &origin_) != 0) {
    std::fprintf(stderr, "vorlix: the display reports no usable size (%s)\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  open_ = true;
  // Surfaces are kept as 32-bit B, G, R, x whatever the desktop's visual is:
  // that is the window framebuffer's own layout on X11 and Wayland, so a
  // present is a plain row copy.
  facts_ = ScreenFacts{mode.w, mode.h, emulate8 ? 8 : 32};
  textScale_ = std::clamp(link_->textScale(), 0.5, 8.0);
  wakeEventType_ = SDL_RegisterEvents(1);
  SDL_AddEventWatch(WatchSizeChanges, this);
  startTicks_ = SDL_GetTicks64();
  static const bool watched = std::atexit([] { g_processEnding = true; }) == 0;
  (void)watched;
}

// As the process ends, windows put aside and SDL's video are left to go
// with it (see windowDestroyed), once the requests made so far, the screen
// saver given back among them, are on their way: the server carries out a
// connection's requests before it notices the connection closed, and
// waiting for it would wait for its repaint of all that the last window
// covered.
SdlScreen::~SdlScreen() {
  if (!open_) return;
  SDL_DelEventWatch(WatchSizeChanges, this);
  for (auto& [id, w] : windows_) {
    forgetFramebuffer(w);
    if (!w.gone) SDL_DestroyWindow(w.window);
  }
  windows_.clear();
  if (!cursorVisible_) SDL_ShowCursor(SDL_ENABLE);
  SDL_EnableScreenSaver();
  if (g_processEnding && !retired_.empty()) {
    link_->sendRequests();
    return;
  }
  link_->finishRequests();
  destroyRetired();
  // SDL wakes its waits by sending an event to a window over a second
  // connection; to a window the desktop destroyed that fails, and the error
  // comes when SDL closes that connection, after it has put Xlib's fatal
  // handler back. After such a window SDL's video is left to end with the
  // process.
  if (desktopDestroyedAWindow_) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint64_t SdlScreen::now() const {
  return (open_ ? SDL_GetTicks64() : SteadyMilliseconds()) - startTicks_;
}

void SdlScreen::sleep(uint32_t ms) {
  if (open_) presentHeld(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SdlScreen::wake() {
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    wakePending_ = true;
  }
  wakeSignal_.notify_all();
  // SDL's queue is thread-safe, and a pushed event ends SDL_WaitEventTimeout.
  if (open_ && wakeEventType_ != uint32_t(-1)) {
    SDL_Event e{};
    e.type = wakeEventType_;
    SDL_PushEvent(&e);
  }
}

// With no window there is no input to wait for: only time and wake().
WaitResult SdlScreen::waitWithoutWindows(int64_t timeoutMs, bool wakeable) {
  if (timeoutMs < 0 && !wakeable) return WaitResult::idle;
  std::unique_lock<std::mutex> lock(wakeMutex_);
  if (timeoutMs < 0)
    wakeSignal_.wait(lock, [this] { return wakePending_; });
  else
    wakeSignal_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return wakePending_; });
  wakePending_ = false;
  if (open_ && wakeEventType_ != uint32_t(-1)) SDL_FlushEvent(wakeEventType_);
  return WaitResult::timeout;
}

WaitResult SdlScreen::waitInput(int64_t timeoutMs, bool wakeable, std::vector<InputEvent>& events) {
  if (!open_ || windows_.empty()) return waitWithoutWindows(timeoutMs, wakeable);
  const size_t before = events.size();
  presentHeld(false);
  events.insert(events.end(), pending_.begin(), pending_.end());
  pending_.clear();
  const uint64_t start = SDL_GetTicks64();
  bool woken = false;
  auto take = [&](const SDL_Event& e) {
    if (e.type == wakeEventType_) woken = true;
    else translate(e, events);
  };
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) take(e);
    // A window whose requests failed because it is gone, whether or not
    // its destruction has been seen yet.
    for (auto& [id, w] : windows_)
      if (!w.gone && link_->gone(w.window)) noticeGone(id, w, events);
    checkShown();
    if (events.size() > before) break;
    if (woken) break;
    int wait = -1;
    if (timeoutMs >= 0) {
      uint64_t elapsed = SDL_GetTicks64() - start;
      if (elapsed >= uint64_t(timeoutMs)) break;
      wait = int(std::min<uint64_t>(uint64_t(timeoutMs) - elapsed, INT_MAX));
    }
    // Events SDL handles for us (exposure, focus) wake this too; the loop
    // then goes on waiting for the rest of the time.
    if (wait != 0) {
      presentHeld(true);
      destroyRetired();
    }
    if (SDL_WaitEventTimeout(&e, wait)) take(e);
  }
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    wakePending_ = false;
  }
  return events.size() > before ? WaitResult::input : WaitResult::timeout;
}

}  // namespace vorlix

// Libraries under SDL keep memory the leak checker of sanitizer builds
// would report: libdbus (started for the desktop's screen-saver inhibition)
// holds some for the life of the process by design, and libX11 loses a
// little converting a title that is not ASCII (its frames cannot be unwound
// quickly, so the whole library is named). Both are told here, where SDL
// comes in; so is GLib, under GStreamer's music, type finding and video
// code, which never frees an outgrown block of its quark table (readers may
// still hold it), and GStreamer with many plugins installed makes enough
// quarks to outgrow the first; and the HEIC encoder under libvips (x265),
// which keeps a little for the life of the process; and GStreamer's libav
// MP3 decoder, which loses the side data it puts on each packet for the
// samples to skip that LAME's own tag gives; and the SRT library under
// GStreamer's network plugin, loaded now and then as the plugins are looked
// over, which keeps an object of its start for the life of the process.
// This is the one list for every program built on the platform: a program
// may have only one.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgstreamer-1.0.so\n"
         "leak:libx265.so\n"
         "leak:av_packet_add_side_data\n"
         "leak:libsrt-gnutls.so\n";
}
// Programs whose standard error is part of what they do (the player's is
// empty) stay quiet about the suppressions that matched.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
