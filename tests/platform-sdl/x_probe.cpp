// Reads the test X server directly with Xlib and XFixes, so that the tests
// see the pixels and the pointer as the server has them, not as the backend
// believes it drew them.
#include "x_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace vorlix::test {

std::string TestDisplay() {
  const char* d = std::getenv("VORLIX_TEST_DISPLAY");
  return d ? std::string(d) : std::string();
}

static Display* D(void* p) { return static_cast<Display*>(p); }

// Xvfb refuses a connection now and then (EAGAIN) right after another
// client has gone, and more often on a busy machine: a server that is there
// is tried again for up to a second.
static Display* Open(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  for (int attempt = 0; !d && attempt < 50; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    d = XOpenDisplay(display.c_str());
  }
  return d;
}

// Except for ok() and the destructor, the methods use display_ unchecked, so ok() must hold before
// they are called.
XProbe::XProbe(const std::string& display) { display_ = Open(display); }
XProbe::~XProbe() {
  if (display_) XCloseDisplay(D(display_));
}

int XProbe::width() const { return DisplayWidth(D(display_), DefaultScreen(D(display_))); }
int XProbe::height() const { return DisplayHeight(D(display_), DefaultScreen(D(display_))); }

bool XProbe::capture(int x, int y, int w, int h, uint32_t* out) const {
  Display* d = D(display_);
  XSync(d, False);
  // Reading the root takes in the windows shown on it, but not the pointer's image. The area must
  // lie within the screen, or the server answers with an error. out must hold w * h values.
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!image) return false;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      unsigned long p = XGetPixel(image, i, j);
      // Shifting by the mask's trailing zeros brings each channel down to bit 0: with a red mask
      // of 0xFF0000 the shift is 16, and 0x00C08040 gives 0xC0. Eight-bit channels are assumed.
      uint32_t r = uint32_t((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      uint32_t g = uint32_t((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      uint32_t b = uint32_t((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
      out[size_t(j) * size_t(w) + size_t(i)] = (r << 16) | (g << 8) | b;
    }
  XDestroyImage(image);
  return true;
}

uint32_t XProbe::pixel(int x, int y) const {
  // Stays when the capture fails; with its top byte set it equals no 0x00RRGGBB colour, so a
  // comparison fails.
  uint32_t p = 0xFFFFFFFF;
  capture(x, y, 1, 1, &p);
  return p;
}

bool XProbe::cursorBlank() const {
  XFixesCursorImage* image = XFixesGetCursorImage(D(display_));
  // No image counts as not blank, so a failed query cannot pass for a hidden pointer.
  if (!image) return false;
  bool blank = true;
  // Each pixel is ARGB in an unsigned long; the top byte of its 32 bits is alpha, and a single
  // non-zero alpha makes the pointer visible.
  for (size_t i = 0; i < size_t(image->width) * image->height; ++i)
    if ((image->pixels[i] >> 24) != 0) blank = false;
  XFree(image);
  return blank;
}

// Looks only at the root's direct children: a window that a manager has put inside a frame is not
// found here, while shownWithFrame() searches deeper.
unsigned long XProbe::findWindow(const std::string& utf8Title) const {
  Display* d = D(display_);
  XSync(d, False);
  Atom name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
  unsigned long found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(d, children[i], name, 0, 1024, False, utf8, &type, &format, &items, &after, &value) ==
            Success &&
        value) {
      if (std::string(reinterpret_cast<char*>(value), items) == utf8Title) found = children[i];
      XFree(value);
    }
  }
  if (children) XFree(children);
  return found;
}

namespace {

bool Titled(Display* d, Window window, const std::string& utf8Title) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  bool titled = XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                                   XInternAtom(d, "UTF8_STRING", False), &type, &format, &items, &after,
                                   &value) == Success &&
                value && std::string(reinterpret_cast<char*>(value), items) == utf8Title;
  if (value) XFree(value);
  return titled;
}

bool HoldsTitled(Display* d, Window window, const std::string& utf8Title) {
  if (Titled(d, window, utf8Title)) return true;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, window, &root, &parent, &children, &count)) return false;
  bool holds = false;
  for (unsigned i = 0; i < count && !holds; ++i) holds = HoldsTitled(d, children[i], utf8Title);
  if (children) XFree(children);
  return holds;
}

}  // namespace

bool XProbe::shownWithFrame(const std::string& utf8Title, int& x, int& y, int& width, int& height) const {
  Display* d = D(display_);
  XSync(d, False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
  bool shown = false;
  for (unsigned i = 0; i < count && !shown; ++i) {
    XWindowAttributes a;
    // A holder that is not viewable is passed over and the search goes on; x, y, width and height
    // are written only on success.
    if (!HoldsTitled(d, children[i], utf8Title) || !XGetWindowAttributes(d, children[i], &a) ||
        a.map_state != IsViewable)
      continue;
    // X gives the width without the border: 300 wide with a border of 1 spans 302. A child of the
    // root has its position in screen coordinates.
    x = a.x, y = a.y, width = a.width + 2 * a.border_width, height = a.height + 2 * a.border_width;
    shown = true;
  }
  if (children) XFree(children);
  return shown;
}

void XProbe::moveResize(unsigned long window, int x, int y, int width, int height) const {
  XMoveResizeWindow(D(display_), Window(window), x, y, unsigned(width), unsigned(height));
  XSync(D(display_), False);
}

void XProbe::askToClose(unsigned long window) const {
  Display* d = D(display_);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = Window(window);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With no event mask, the event goes to the client that created the window. It is a request:
  // that client decides whether to close.
  XSendEvent(d, Window(window), False, NoEventMask, &e);
  XSync(d, False);
}

void XProbe::setResources(const std::string& text) const {
  Display* d = D(display_);
  Atom property = XInternAtom(d, "RESOURCE_MANAGER", False);
  if (text.empty()) XDeleteProperty(d, DefaultRootWindow(d), property);
  else
    XChangeProperty(d, DefaultRootWindow(d), property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  XSync(d, False);
}

void XProbe::failARequest() const {
  Display* d = D(display_);
  // Settles earlier requests first; the second sync returns only once the error has gone to the
  // process's handler. Xlib's default handler would end the process, so one like ErrorCounter's
  // must be in place.
  XSync(d, False);
  XMapWindow(d, Window(0x1FFFFFFF));  // outside every client's range of ids
  XSync(d, False);
}

namespace {
// Xlib has one error handler per process and passes it no object of ours, so the count is global
// and shared by all ErrorCounters; a new one sets it back to zero.
std::atomic<int> g_errorsCounted{0};
int CountError(Display*, XErrorEvent*) {
  ++g_errorsCounted;
  return 0;
}
}  // namespace

ErrorCounter::ErrorCounter() {
  g_errorsCounted = 0;
  previous_ = reinterpret_cast<void*>(XSetErrorHandler(CountError));
}
// Puts back the handler found at construction, so nested counters must end in reverse order.
ErrorCounter::~ErrorCounter() { XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_)); }
int ErrorCounter::count() const { return g_errorsCounted; }

HoldingManager::HoldingManager(const std::string& display) {
  Display* d = Open(display);
  if (!d) return;
  // Only one client at a time may select this on a root, so no other window manager may run there.
  // From the sync on, other clients' map and configure requests come here as events instead of
  // being done.
  XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
  XSync(d, False);
  display_ = d;
}

HoldingManager::~HoldingManager() {
  if (display_) XCloseDisplay(D(display_));
}

bool HoldingManager::holding() {
  Display* d = D(display_);
  // XPending does not block. Requests wait in the queue until this is called, and a client's
  // configure has no effect until then.
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapRequest) held_.push_back(e.xmaprequest.window);
    if (e.type == ConfigureRequest) {  // granted as asked
      const XConfigureRequestEvent& r = e.xconfigurerequest;
      XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
      XConfigureWindow(d, r.window, unsigned(r.value_mask), &c);
    }
  }
  return !held_.empty();
}

void HoldingManager::mapAll() {
  // The manager's own map requests are not redirected, so these take effect. held_ is not emptied,
  // so holding() stays true.
  for (unsigned long w : held_) XMapWindow(D(display_), w);
  XSync(D(display_), False);
}

bool XdoTool(const std::string& arguments, const std::string& display) {
  // The shell splits arguments into words, so one call can carry several xdotool commands; a
  // missing xdotool also ends in false.
  std::string command = "DISPLAY=" + display + " xdotool " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace vorlix::test
