// What a person at the X server would see, for the real-screen tests: the
// pixels on the root window, the pointer's current image, and input sent
// through xdotool. The tests name the server by VORLIX_TEST_DISPLAY and skip
// when it is unset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlix::test {

// The display the tests run on, or empty when there is none.
std::string TestDisplay();

class XProbe {
 public:
  explicit XProbe(const std::string& display);
  ~XProbe();
  XProbe(const XProbe&) = delete;
  XProbe& operator=(const XProbe&) = delete;

  bool ok() const { return display_ != nullptr; }
  int width() const;
  int height() const;
  // The colour at (x, y) of the screen as 0x00RRGGBB.
  uint32_t pixel(int x, int y) const;
  // The screen's pixels as 0x00RRGGBB, row by row, from (x, y).
  bool capture(int x, int y, int width, int height, uint32_t* out) const;
  // True when the pointer currently shows no visible pixel.
  bool cursorBlank() const;
  // The top-level window whose _NET_WM_NAME is `utf8Title`, or 0.
  unsigned long findWindow(const std::string& utf8Title) const;
  // Where the window titled `utf8Title` is shown with all that is drawn
  // around it: the root's child that holds it (the window manager's frame,
  // or the window itself on a bare server), in screen coordinates, border
  // included; false while that is not mapped.
  bool shownWithFrame(const std::string& utf8Title, int& x, int& y, int& width, int& height) const;
  // What a window manager does when the user drags or sizes the window, and
  // when the user clicks its close box.
  void moveResize(unsigned long window, int x, int y, int width, int height) const;
  void askToClose(unsigned long window) const;
  // The server's resources (RESOURCE_MANAGER, as xrdb sets them); empty
  // removes them.
  void setResources(const std::string& text) const;
  // Makes a request that fails (it names no window) and waits for its error.
  void failARequest() const;

 private:
  void* display_ = nullptr;
};

// A window manager that grants every move and resize but takes every map
// request and keeps it, mapping the windows only when told to.
class HoldingManager {
 public:
  explicit HoldingManager(const std::string& display);
  ~HoldingManager();
  HoldingManager(const HoldingManager&) = delete;
  HoldingManager& operator=(const HoldingManager&) = delete;
  bool ok() const { return display_ != nullptr; }
  // Takes the requests that arrived; true when at least one is held.
  bool holding();
  void mapAll();

 private:
  void* display_ = nullptr;
  std::vector<unsigned long> held_;
};

// An X error handler of the test's own for the life of the object, put in
// place before a screen is made: it counts the errors that reach it.
class ErrorCounter {
 public:
  ErrorCounter();
  ~ErrorCounter();
  ErrorCounter(const ErrorCounter&) = delete;
  ErrorCounter& operator=(const ErrorCounter&) = delete;
  int count() const;

 private:
  void* previous_ = nullptr;
};

// Runs xdotool with `arguments` on `display` (the test display unless
// named); true on success.
bool XdoTool(const std::string& arguments, const std::string& display = TestDisplay());

}  // namespace vorlix::test
