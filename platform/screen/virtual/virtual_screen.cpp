// The virtual screen's clock, windows, input and visible state. The clock
// is a counter: sleeping adds to it, and a wait with nothing due jumps it to
// the earlier of the caller's deadline and the next scheduled event, so no
// real time passes. Only a wait that another thread may end (a worker that
// will post) blocks for real.
#include "screen/virtual/virtual_screen.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <iconv.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>

namespace vorlix {

namespace {

// Window texts are Windows-1252, as the programs above the platform write
// them; the trace is UTF-8, like the titles on the real desktop. A byte the
// code page leaves undefined becomes U+FFFD.
std::string Utf8FromAnsi(const std::string& ansi) {
  std::string out;
  iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
  for (char c : ansi) {
    if (static_cast<unsigned char>(c) < 0x80 || cd == iconv_t(-1)) {
      out.push_back(c);
      continue;
    }
    char in = c, buffer[8];
    char* inPtr = &in;
    char* outPtr = buffer;
    size_t inLeft = 1, outLeft = sizeof buffer;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
      out += "\xEF\xBF\xBD";
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    } else {
      out.append(buffer, size_t(outPtr - buffer));
    }
  }
  if (cd != iconv_t(-1)) iconv_close(cd);
  return out;
}

// Texts in the trace are quoted so that spaces and quotes stay readable.
std::string Quoted(const std::string& ansi) {
  std::string out = "\"";
  for (char c : Utf8FromAnsi(ansi)) {
    if (c == '"' || c == '\\') out.push_back('\\');
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out.push_back(c);
  }
  return out + "\"";
}

// The screen that writes a trace; the exit handler looks here so that it
// never follows a pointer to a screen already gone.
VirtualScreen* g_tracing = nullptr;

}  // namespace

VirtualScreen::VirtualScreen(int width, int height, int bitsPerPixel)
    : facts_{width, height, bitsPerPixel}, owner_(std::this_thread::get_id()) {}

VirtualScreen::~VirtualScreen() {
  if (g_tracing == this) g_tracing = nullptr;
  if (trace_) std::fclose(trace_);
}

ScreenFacts VirtualScreen::facts() const { return facts_; }

VirtualScreen::Window* VirtualScreen::find(ScreenWindowId id) {
  for (Window& w : windows_)
    if (w.id == id) return &w;
  return nullptr;
}

ScreenResult VirtualScreen::windowCreated(ScreenWindowId id, const ScreenWindowInfo& info, const Surface* surface) {
  if (find(id) || !surface) return ScreenResult::failed;
  windows_.push_back(Window{id, info, surface});
  trace("title " + Quoted(info.title));
  return ScreenResult::ok;
}

ScreenResult VirtualScreen::windowMoved(ScreenWindowId id, const RECT& rect, const Surface* surface) {
  Window* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  w->info.rect = rect;
  if (surface) w->surface = surface;
  return ScreenResult::ok;
}

ScreenResult VirtualScreen::windowShown(ScreenWindowId id, bool visible) {
  Window* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  w->info.visible = visible;
  return ScreenResult::ok;
}

ScreenResult VirtualScreen::windowRaised(ScreenWindowId id) {
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.id == id; });
  if (it == windows_.end()) return ScreenResult::unknownWindow;
  std::rotate(it, it + 1, windows_.end());
  return ScreenResult::ok;
}

ScreenResult VirtualScreen::windowTitle(ScreenWindowId id, const std::string& title) {
  Window* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  w->info.title = title;
  trace("title " + Quoted(title));
  return ScreenResult::ok;
}

ScreenResult VirtualScreen::windowDestroyed(ScreenWindowId id) {
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.id == id; });
  if (it == windows_.end()) return ScreenResult::unknownWindow;
  windows_.erase(it);
  return ScreenResult::ok;
}

// Surfaces are read when a snapshot is taken, so presenting only counts.
ScreenResult VirtualScreen::present(ScreenWindowId id, const Region&) {
  if (!find(id)) return ScreenResult::unknownWindow;
  ++presentCount_;
  return ScreenResult::ok;
}

void VirtualScreen::paletteChanged() {}

void VirtualScreen::schedule(uint64_t time, const InputEvent& event) {
  std::lock_guard<std::mutex> lock(mutex_);
  Scheduled s;
  s.event = event;
  uint64_t when = std::max(time, clock_);
  s.event.time = when;
  scheduled_.emplace(when, s);
}

void VirtualScreen::scheduleSnapshot(uint64_t time, const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  Scheduled s;
  s.snapshot = true;
  s.path = path;
  scheduled_.emplace(std::max(time, clock_), s);
}

size_t VirtualScreen::pendingEvents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return scheduled_.size();
}

// Hands over the input due by now and takes the snapshots due by now.
// Called with the mutex held.
void VirtualScreen::collectDue(std::vector<InputEvent>& events) {
  while (!scheduled_.empty() && scheduled_.begin()->first <= clock_) {
    Scheduled s = std::move(scheduled_.begin()->second);
    scheduled_.erase(scheduled_.begin());
    if (!s.snapshot) {
      events.push_back(s.event);
    } else if (!writePng(s.path)) {
      std::fprintf(stderr, "vorlix: snapshot %s could not be written\n", s.path.c_str());
    }
  }
}

WaitResult VirtualScreen::waitInput(int64_t timeoutMs, bool wakeable, std::vector<InputEvent>& events) {
  std::unique_lock<std::mutex> lock(mutex_);
  size_t before = events.size();
  collectDue(events);
  if (events.size() > before) return WaitResult::input;
  if (wakePending_ || timeoutMs == 0) {
    wakePending_ = false;
    return WaitResult::timeout;
  }
  // Jump to whatever comes first: the next scheduled event or the deadline.
  // The deadline is fixed on entry, so snapshots taken on the way do not put
  // it off.
  const uint64_t deadline = clock_ + uint64_t(timeoutMs > 0 ? timeoutMs : 0);
  while (!scheduled_.empty()) {
    uint64_t next = scheduled_.begin()->first;
    if (timeoutMs > 0 && next > deadline) break;
    advanceClock(lock, next);
    collectDue(events);
    if (events.size() > before) return WaitResult::input;
  }
  if (timeoutMs > 0) {
    advanceClock(lock, deadline);
    return WaitResult::timeout;
  }
  if (!wakeable) return WaitResult::idle;
  woken_.wait(lock, [&] { return wakePending_; });
  wakePending_ = false;
  return WaitResult::timeout;
}

void VirtualScreen::wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wakePending_ = true;
  }
  woken_.notify_one();
}

uint64_t VirtualScreen::now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clock_;
}

void VirtualScreen::sleep(uint32_t ms) {
  // Other threads sleep for real: the clock belongs to the windows' thread.
  if (std::this_thread::get_id() != owner_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // Snapshots due while asleep are taken at their time; input waits for the next look.
  const uint64_t target = clock_ + ms;
  while (!scheduled_.empty() && scheduled_.begin()->first <= target && scheduled_.begin()->second.snapshot) {
    advanceClock(lock, scheduled_.begin()->first);
    std::vector<InputEvent> none;
    collectDue(none);
  }
  advanceClock(lock, target);
}

void VirtualScreen::observeClock(ClockObserver observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  clockObserver_ = std::move(observer);
}

// The observer is called unlocked, so that it can read the screen; only the
// windows' thread moves the clock, so it cannot move under the observer.
void VirtualScreen::advanceClock(std::unique_lock<std::mutex>& lock, uint64_t to) {
  if (to <= clock_) return;
  if (clockObserver_) {
    ClockObserver observer = clockObserver_;
    const uint64_t from = clock_;
    lock.unlock();
    observer(from, to);
    lock.lock();
  }
  clock_ = to;
}

void VirtualScreen::setCursorVisible(bool visible) {
  if (visible == cursorVisible_) return;
  cursorVisible_ = visible;
  trace(visible ? "cursor shown" : "cursor hidden");
}

bool VirtualScreen::screenSaverActive() const { return screenSaver_; }

ScreenResult VirtualScreen::setScreenSaverActive(bool active) {
  if (active != screenSaver_) trace(active ? "screensaver on" : "screensaver off");
  screenSaver_ = active;
  return ScreenResult::ok;
}

// Nobody is there to press OK, so the box is recorded and dismissed at once.
ScreenResult VirtualScreen::messageBox(const std::string& caption, const std::string& text, unsigned type) {
  messageBoxes_.push_back(ShownMessageBox{now(), caption, text, type});
  trace("messagebox " + Quoted(caption) + " " + Quoted(text));
  return ScreenResult::ok;
}

std::vector<std::string> VirtualScreen::titles() const {
  std::vector<std::string> out;
  for (const Window& w : windows_) out.push_back(w.info.title);
  return out;
}

bool VirtualScreen::openTrace(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  if (trace_) std::fclose(trace_);
  trace_ = file;
  // on_exit hands the handler the process's exit code, which atexit cannot;
  // in a WebAssembly page the runtime keeps the code where atexit's handler
  // can read it.
  static bool registered = false;
#ifdef __EMSCRIPTEN__
  if (!registered) std::atexit([] { TraceExit(EM_ASM_INT({ return EXITSTATUS; }), nullptr); });
#else
  if (!registered) on_exit(&VirtualScreen::TraceExit, nullptr);
#endif
  registered = true;
  g_tracing = this;
  return true;
}

void VirtualScreen::trace(const std::string& line) {
  if (!trace_) return;
  std::fprintf(trace_, "%llu %s\n", static_cast<unsigned long long>(now()), line.c_str());
  std::fflush(trace_);
}

void VirtualScreen::TraceExit(int code, void*) {
  if (g_tracing) g_tracing->trace("exit " + std::to_string(code));
}

}  // namespace vorlix
