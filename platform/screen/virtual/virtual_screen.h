// The virtual screen: an in-memory screen of any size and depth with a
// virtual clock. Time moves only by Sleep and by waiting, which jumps to the
// next due timer or scheduled event, so a program runs the same every time
// and as fast as it can compute. Tests drive it through this class; a
// program put on it from outside (VORLIX_SCREEN) is driven by a script and
// leaves a trace.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "screen/screen.h"

namespace vorlix {

// A message box as it was shown.
struct ShownMessageBox {
  uint64_t time;
  std::string caption;
  std::string text;
  unsigned type;
};

// The composed screen as 0x00RRGGBB values, row by row from the top.
struct ScreenPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

class VirtualScreen : public Screen {
 public:
  VirtualScreen(int width, int height, int bitsPerPixel);
  ~VirtualScreen() override;

  // ---- Screen ----
  ScreenFacts facts() const override;
  ScreenResult windowCreated(ScreenWindowId id, const ScreenWindowInfo& info, const Surface* surface) override;
  ScreenResult windowMoved(ScreenWindowId id, const RECT& rect, const Surface* surface) override;
  ScreenResult windowShown(ScreenWindowId id, bool visible) override;
  ScreenResult windowRaised(ScreenWindowId id) override;
  ScreenResult windowTitle(ScreenWindowId id, const std::string& title) override;
  ScreenResult windowDestroyed(ScreenWindowId id) override;
  ScreenResult present(ScreenWindowId id, const Region& dirty) override;
  void paletteChanged() override;
  WaitResult waitInput(int64_t timeoutMs, bool wakeable, std::vector<InputEvent>& events) override;
  void wake() override;
  uint64_t now() const override;
  void sleep(uint32_t ms) override;
  void setCursorVisible(bool visible) override;
  bool screenSaverActive() const override;
  ScreenResult setScreenSaverActive(bool active) override;
  ScreenResult messageBox(const std::string& caption, const std::string& text, unsigned type) override;

  // ---- driving it ----
  // Input at a virtual time (now when earlier); delivered when the clock gets there.
  void schedule(uint64_t time, const InputEvent& event);
  void inject(const InputEvent& event) { schedule(now(), event); }
  // A PNG snapshot of the whole screen written when the clock reaches `time`.
  void scheduleSnapshot(uint64_t time, const std::string& path);
  // Reads a script, one event a line; false with a message naming the line.
  bool loadScript(const std::string& text, std::string& error);
  // Starts the trace: one line per visible event, and the exit code at exit.
  bool openTrace(const std::string& path);
  // Called on the windows' thread whenever the clock is about to move
  // forward, with the time it leaves and the time it moves to: nothing runs
  // in between, so the screen shows the same from `from` up to `to`. The
  // screen's lock is not held, so the observer may read the screen
  // (capture(), titles(), now()); it must not wait for input or sleep.
  // An empty function stops observing.
  using ClockObserver = std::function<void(uint64_t from, uint64_t to)>;
  void observeClock(ClockObserver observer);

  // ---- reading it ----
  ScreenPixels capture() const;
  bool writePng(const std::string& path) const;
  std::vector<std::string> titles() const;  // of the top-level windows, bottom to top
  const std::vector<ShownMessageBox>& messageBoxes() const { return messageBoxes_; }
  bool cursorVisible() const { return cursorVisible_; }
  int presentCount() const { return presentCount_; }
  size_t pendingEvents() const;

 private:
  struct Window {
    ScreenWindowId id;
    ScreenWindowInfo info;
    const Surface* surface;
  };
  struct Scheduled {
    bool snapshot = false;
    InputEvent event;
    std::string path;
  };

  Window* find(ScreenWindowId id);
  void advanceClock(std::unique_lock<std::mutex>& lock, uint64_t to);
  void collectDue(std::vector<InputEvent>& events);
  void trace(const std::string& line);
  static void TraceExit(int code, void* self);

  ScreenFacts facts_;
  std::thread::id owner_;
  mutable std::mutex mutex_;
  std::condition_variable woken_;
  bool wakePending_ = false;
  uint64_t clock_ = 0;
  ClockObserver clockObserver_;
  std::multimap<uint64_t, Scheduled> scheduled_;
  std::vector<Window> windows_;  // bottom to top
  std::vector<ShownMessageBox> messageBoxes_;
  bool cursorVisible_ = true;
  bool screenSaver_ = true;
  int presentCount_ = 0;
  std::FILE* trace_ = nullptr;
};

// The current screen when it is a virtual one, else null.
VirtualScreen* CurrentVirtualScreen();
// Puts a fresh virtual screen in place (tests; no window may exist).
VirtualScreen& UseVirtualScreen(int width, int height, int bitsPerPixel);
// Parses "WIDTHxHEIGHTxDEPTH"; false when it is not a usable size and depth.
bool ParseScreenGeometry(const std::string& text, int& width, int& height, int& bitsPerPixel);

}  // namespace vorlix
