// Reads the test X server directly with Xlib and XFixes, so that the tests
// see the pixels and the pointer as the server has them, not as the backend
// believes it drew them.
#include "x_probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <cstdlib>

namespace vorlix::test {

std::string TestDisplay() {
  const char* d = std::getenv("VORLIX_TEST_DISPLAY");
  return d ? std::string(d) : std::string();
}

static Display* D(void* p) { return static_cast<Display*>(p); }

XProbe::XProbe(const std::string& display) { display_ = XOpenDisplay(display.c_str()); }
XProbe::~XProbe() {
  if (display_) XCloseDisplay(D(display_));
}

int XProbe::width() const { return DisplayWidth(D(display_), DefaultScreen(D(display_))); }
int XProbe::height() const { return DisplayHeight(D(display_), DefaultScreen(D(display_))); }

bool XProbe::capture(int x, int y, int w, int h, uint32_t* out) const {
  Display* d = D(display_);
  XSync(d, False);
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!image) return false;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      unsigned long p = XGetPixel(image, i, j);
      uint32_t r = uint32_t((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      uint32_t g = uint32_t((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      uint32_t b = uint32_t((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
      out[size_t(j) * size_t(w) + size_t(i)] = (r << 16) | (g << 8) | b;
    }
  XDestroyImage(image);
  return true;
}

uint32_t XProbe::pixel(int x, int y) const {
  uint32_t p = 0xFFFFFFFF;
  capture(x, y, 1, 1, &p);
  return p;
}

bool XProbe::cursorBlank() const {
  XFixesCursorImage* image = XFixesGetCursorImage(D(display_));
  if (!image) return false;
  bool blank = true;
  for (size_t i = 0; i < size_t(image->width) * image->height; ++i)
    if ((image->pixels[i] >> 24) != 0) blank = false;
  XFree(image);
  return blank;
}

bool XdoTool(const std::string& arguments) {
  std::string command = "DISPLAY=" + TestDisplay() + " xdotool " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace vorlix::test
