// The web screen. The page (web/page.js) owns the canvas and the browser's
// events and hands them over through the small calls below; everything the
// window manager sees is decided here. Presenting copies the dirty part of a
// window's surface into one R-G-B-A frame of the canvas's size and puts only
// that part on the canvas.
#include "screen/web/web_screen.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "internal/bridge.h"

namespace {

// ---- the page's side -------------------------------------------------------
// The canvas's size in device pixels.
EM_JS(void, PageCanvasSize, (int* width, int* height), {
  const size = Module.vorlixPage.size();
  HEAP32[width >> 2] = size[0];
  HEAP32[height >> 2] = size[1];
});
// The next queued page event as five numbers (kind first); 0 when none waits.
EM_JS(int, PageNextEvent, (int* out), {
  const e = Module.vorlixPage.events.shift();
  if (!e) return 0;
  for (let i = 0; i < 5; ++i) HEAP32[(out >> 2) + i] = e[i] | 0;
  return 1;
});
// Resolves after `ms` milliseconds (negative: never), or sooner when
// `wakeByInput` and a page event arrives.
EM_ASYNC_JS(void, PageWait, (double ms, int wakeByInput), {
  await Module.vorlixPage.wait(ms, wakeByInput);
});
// Milliseconds with a fraction, counted from the page's own start rather than the screen's; now()
// subtracts start_.
EM_JS(double, PageClock, (), { return performance.now(); });
// Puts the rectangle (x, y, w, h) of the R-G-B-A frame (`width` pixels a row)
// on the canvas.
EM_JS(void, PagePut, (const uint8_t* frame, int width, int height, int x, int y, int w, int h), {
  Module.vorlixPage.put(new Uint8ClampedArray(HEAPU8.buffer, frame, width * height * 4), width, height, x, y, w, h);
});
EM_JS(void, PageCursor, (int visible), { Module.vorlixPage.cursor(!!visible); });
// The page's title follows the show's window title (Windows-1252).
EM_JS(void, PageTitle, (const char* text), {
  Module.vorlixPage.title(new TextDecoder('windows-1252').decode(HEAPU8.subarray(text, HEAPU8.indexOf(0, text))));
});
EM_JS(void, PageKeepAwake, (int on), { Module.vorlixPage.keepAwake(!!on); });
// The program is suspended until the page's promise resolves. Both strings are decoded before that
// wait begins.
EM_ASYNC_JS(void, PageMessageBox, (const char* caption, const char* text), {
  const decode = (p) => new TextDecoder('windows-1252').decode(HEAPU8.subarray(p, HEAPU8.indexOf(0, p)));
  await Module.vorlixPage.messageBox(decode(caption), decode(text));
});

// Page event kinds, as web/page.js sends them.
enum PageEvent {
  // These values must stay in step with the page. The fields listed beside each kind follow it in
  // the five-number record, from raw[1] on, and a field the page leaves out reads as 0.
  kKeyDown = 1,     // virtual key, alt
  kKeyUp = 2,       // virtual key
  kMouseMove = 3,   // x, y
  kButtonDown = 4,  // button (0 left, 1 right, 2 middle), x, y
  kButtonUp = 5,    // button, x, y
  kWheel = 6,       // delta, 120 a notch, positive away from the user
  kResize = 7,      // width, height in device pixels
};

// A code other than 1 or 2 counts as left.
vorlix::MouseButton ButtonOf(int code) {
  if (code == 1) return vorlix::MouseButton::right;
  if (code == 2) return vorlix::MouseButton::middle;
  return vorlix::MouseButton::left;
}

// One surface pixel as red, green, blue.
void SourceRgb(const vorlix::Surface& s, const uint8_t* row, int x, uint8_t* out) {
  switch (s.bitsPerPixel) {
    case 32:
    case 24: {
      // Both depths store blue first, so the bytes are swapped for the canvas; a fourth byte, if
      // there is one, is ignored.
      const uint8_t* p = row + x * (s.bitsPerPixel / 8);
      out[0] = p[2], out[1] = p[1], out[2] = p[0];
      return;
    }
    case 16: {
      // Low byte first: five bits of red, six of green, five of blue.
      const unsigned v = unsigned(row[2 * x]) | unsigned(row[2 * x + 1]) << 8;
      const unsigned r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
      // The top bits are repeated in the low ones so that full intensity reaches 255: red 31 gives
      // 248 | 7 = 255, where a bare shift would stop at 248.
      out[0] = uint8_t(r << 3 | r >> 2), out[1] = uint8_t(g << 2 | g >> 4), out[2] = uint8_t(b << 3 | b >> 2);
      return;
    }
    default: {
      const uint8_t index = row[x];
      // An 8-bit surface takes its colours from the system palette as it stands at drawing time,
      // unless it has a table of its own.
      if (s.devicePalette || s.colours.empty()) {
        const PALETTEENTRY& e = vorlix::SystemPaletteEntries()[index];
        out[0] = e.peRed, out[1] = e.peGreen, out[2] = e.peBlue;
      } else {
        // A short colour table is allowed: an index past its end shows entry 0 instead of reading
        // beyond it.
        const RGBQUAD& q = s.colours[index < s.colours.size() ? index : 0];
        out[0] = q.rgbRed, out[1] = q.rgbGreen, out[2] = q.rgbBlue;
      }
    }
  }
}

}  // namespace

namespace vorlix {

WebScreen::WebScreen() {
  PageCanvasSize(&facts_.width, &facts_.height);
  // At least one pixel each way, so the frame is not empty even while the canvas has no size.
  facts_.width = std::max(facts_.width, 1), facts_.height = std::max(facts_.height, 1);
  frame_.assign(size_t(facts_.width) * size_t(facts_.height) * 4, 0);
  // Alpha is made opaque once here. Later drawing and clearing write just the three colour bytes,
  // so code that touches the fourth would make parts of the canvas transparent.
  for (size_t i = 3; i < frame_.size(); i += 4) frame_[i] = 255;
  start_ = PageClock();
}

// The pointer refers into windows_ and must not be used after that window is erased.
WebScreen::Window* WebScreen::find(ScreenWindowId id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

// A new window goes on top, as the end of order_ is the top of the stack. The surface is kept by
// pointer and its pixels are read at each later draw, so it has to outlive its use here.
ScreenResult WebScreen::windowCreated(ScreenWindowId id, const ScreenWindowInfo& info, const Surface* surface) {
  Window w;
  w.rect = info.rect, w.visible = info.visible, w.popup = info.popup, w.surface = surface;
  windows_[id] = w;
  order_.push_back(id);
  if (!info.title.empty()) PageTitle(info.title.c_str());
  if (w.visible) composeAll();
  return ScreenResult::ok;
}

// The whole canvas is composed again because a move also uncovers what lay beneath the old place.
ScreenResult WebScreen::windowMoved(ScreenWindowId id, const RECT& rect, const Surface* surface) {
  Window* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  w->rect = rect, w->surface = surface;
  if (w->visible) composeAll();
  return ScreenResult::ok;
}

ScreenResult WebScreen::windowShown(ScreenWindowId id, bool visible) {
  Window* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  // An unchanged state costs no repaint.
  if (w->visible == visible) return ScreenResult::ok;
  w->visible = visible;
  composeAll();
  return ScreenResult::ok;
}

ScreenResult WebScreen::windowRaised(ScreenWindowId id) {
  if (!find(id)) return ScreenResult::unknownWindow;
  // Taking the id out and adding it at the end makes it topmost while the others keep their
  // relative order.
  order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
  order_.push_back(id);
  composeAll();
  return ScreenResult::ok;
}

ScreenResult WebScreen::windowTitle(ScreenWindowId id, const std::string& title) {
  if (!find(id)) return ScreenResult::unknownWindow;
  PageTitle(title.c_str());
  return ScreenResult::ok;
}

ScreenResult WebScreen::windowDestroyed(ScreenWindowId id) {
  Window* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  // Read before the erase, which leaves `w` dangling.
  const bool visible = w->visible;
  windows_.erase(id);
  order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
  if (visible) composeAll();
  return ScreenResult::ok;
}

// The part of the window that can be seen, in screen coordinates: its rectangle cut to the canvas,
// less the visible windows above it. On an 800 pixel wide canvas, a window spanning x 0 to 400
// under an equally tall one spanning 300 to 500 keeps 0 to 300. An id missing from order_ gives an
// empty region.
Region WebScreen::uncovered(ScreenWindowId id, const Window& w) const {
  Region area(w.rect);
  area.intersect(RECT{0, 0, facts_.width, facts_.height});
  auto it = std::find(order_.begin(), order_.end(), id);
  if (it == order_.end()) return Region();
  for (++it; it != order_.end(); ++it) {
    // at() throws for an unknown id, so order_ and windows_ must be changed together.
    const Window& above = windows_.at(*it);
    if (above.visible) area.subtract(above.rect);
  }
  return area;
}

// Copies `area` from the surface into the frame and on to the canvas. The area is in screen
// coordinates and must already lie within the canvas, since the writes into frame_ are not checked
// against its size; both callers ensure this through uncovered().
void WebScreen::draw(const Window& w, const Region& area) {
  if (!w.surface || !w.surface->top) return;
  const Surface& s = *w.surface;
  for (const RECT& r : area.rects()) {
    // Screen rectangle r shows surface pixels from (r.left - rect.left, ...).
    RECT on = RectIntersection(r, RECT{w.rect.left, w.rect.top, w.rect.left + s.width, w.rect.top + s.height});
    if (RectIsEmpty(on)) continue;
    for (int y = on.top; y < on.bottom; ++y) {
      const uint8_t* row = s.row(y - w.rect.top);
      // Four bytes a pixel: in an 800 pixel wide frame, x 10 on row 2 starts at (2 * 800 + 10) * 4
      // = 6440.
      uint8_t* out = frame_.data() + (size_t(y) * size_t(facts_.width) + size_t(on.left)) * 4;
      if (s.bitsPerPixel == 32) {
        // 32-bit rows are copied directly, sparing the depth switch that SourceRgb makes for each
        // pixel.
        const uint8_t* p = row + size_t(on.left - w.rect.left) * 4;
        for (int x = on.left; x < on.right; ++x, p += 4, out += 4) out[0] = p[2], out[1] = p[1], out[2] = p[0];
      } else {
        for (int x = on.left; x < on.right; ++x, out += 4) SourceRgb(s, row, x - w.rect.left, out);
      }
    }
    PagePut(frame_.data(), facts_.width, facts_.height, on.left, on.top, on.right - on.left, on.bottom - on.top);
  }
}

// Rebuilds the whole picture after a change of place, order or visibility. The uncovered areas of
// different windows do not overlap, so a pixel belongs to the topmost visible window there and
// nothing is painted twice.
void WebScreen::composeAll() {
  for (size_t i = 0; i < frame_.size(); i += 4) frame_[i] = frame_[i + 1] = frame_[i + 2] = 0;
  Region rest(RECT{0, 0, facts_.width, facts_.height});
  for (ScreenWindowId id : order_) {
    const Window& w = windows_.at(id);
    if (!w.visible) continue;
    Region area = uncovered(id, w);
    rest.subtract(area);
    draw(w, area);
  }
  // What no window shows is black in the frame but still has old pixels on the canvas. Without
  // this step a window that moved or closed would leave its image behind.
  for (const RECT& r : rest.rects())
    PagePut(frame_.data(), facts_.width, facts_.height, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

ScreenResult WebScreen::present(ScreenWindowId id, const Region& dirty) {
  Window* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  if (!w->visible) return ScreenResult::ok;
  Region area = dirty;
  // `dirty` arrives in window coordinates: for a window at (100, 50), the rectangle 0, 0, 10, 10
  // becomes 100, 50, 110, 60.
  area.offset(w->rect.left, w->rect.top);
  // Cutting to the uncovered part keeps a lower window from painting over those above it.
  area.intersect(uncovered(id, *w));
  draw(*w, area);
  return ScreenResult::ok;
}

void WebScreen::paletteChanged() {
  // Pixels in the frame are already red, green and blue, so a new palette shows up only once they
  // are looked up again.
  if (facts_.bitsPerPixel == 8) composeAll();
}

// Adopts a new canvas size and asks full-screen windows to follow. When 800x600 becomes 1024x768,
// a popup covering 0, 0, 800, 600 gets a moved event with 0, 0, 1024, 768. Its stored rectangle
// stays as it was until windowMoved is called.
void WebScreen::resized(int width, int height, std::vector<InputEvent>& events) {
  width = std::max(width, 1), height = std::max(height, 1);
  if (width == facts_.width && height == facts_.height) return;
  // Kept before facts_ changes, because full screen is judged against the size the windows were
  // laid out for.
  const RECT old{0, 0, facts_.width, facts_.height};
  facts_.width = width, facts_.height = height;
  // The old contents are dropped, as rows of another width would no longer line up; composeAll
  // below draws them anew.
  frame_.assign(size_t(width) * size_t(height) * 4, 0);
  for (size_t i = 3; i < frame_.size(); i += 4) frame_[i] = 255;
  for (const auto& [id, w] : windows_) {
    const bool fullScreen = w.popup && w.rect.left <= old.left && w.rect.top <= old.top &&
                            w.rect.right >= old.right && w.rect.bottom >= old.bottom;
    if (!fullScreen) continue;
    InputEvent e;
    e.kind = InputEvent::Kind::moved;
    e.window = id;
    e.rect = RECT{0, 0, width, height};
    e.time = now();
    events.push_back(e);
  }
  composeAll();
}

// Drains the page's queue into `events` and tells whether anything was added. It compares sizes
// because the caller's list may already hold entries.
bool WebScreen::collect(std::vector<InputEvent>& events) {
  const size_t before = events.size();
  int raw[5];
  while (PageNextEvent(raw)) {
    InputEvent e;
    e.time = now();
    switch (raw[0]) {
      case kKeyDown:
      case kKeyUp:
        e.kind = raw[0] == kKeyDown ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp;
        e.virtualKey = unsigned(raw[1]);
        e.alt = raw[2] != 0;
        break;
      case kMouseMove:
        e.kind = InputEvent::Kind::mouseMove;
        e.x = raw[1], e.y = raw[2];
        break;
      case kButtonDown:
      case kButtonUp:
        e.kind = raw[0] == kButtonDown ? InputEvent::Kind::buttonDown : InputEvent::Kind::buttonUp;
        e.button = ButtonOf(raw[1]);
        e.x = raw[2], e.y = raw[3];
        break;
      case kWheel:
        e.kind = InputEvent::Kind::wheel;
        e.wheelDelta = raw[1];
        break;
      case kResize:
        resized(raw[1], raw[2], events);
        // Goes on with the loop, not just out of the switch: resized() has added its own events,
        // and `e` was not filled in.
        continue;
      default:
        continue;
    }
    events.push_back(e);
  }
  return events.size() > before;
}

// Takes queued input first and suspends the program only when there is none. A negative timeout
// waits without limit. A timeout result does not prove that the time has passed: a page event that
// yields no input, such as a resize with no full-screen window, also ends the wait.
WaitResult WebScreen::waitInput(int64_t timeoutMs, bool, std::vector<InputEvent>& events) {
  if (collect(events)) return WaitResult::input;
  if (woken_ || timeoutMs == 0) {
    woken_ = false;
    return WaitResult::timeout;
  }
  PageWait(double(timeoutMs), 1);
  // A wake noted during the wait is used up with it, so it does not cut the next one short.
  woken_ = false;
  return collect(events) ? WaitResult::input : WaitResult::timeout;
}

// Fractions are dropped, so 12.9 ms reads as 12.
uint64_t WebScreen::now() const { return uint64_t(PageClock() - start_); }

// Page events do not end a sleep; they stay queued for the next waitInput.
void WebScreen::sleep(uint32_t ms) { PageWait(double(ms), 0); }

void WebScreen::setCursorVisible(bool visible) { PageCursor(visible); }

ScreenResult WebScreen::setScreenSaverActive(bool active) {
  screenSaverActive_ = active;
  // The sense is reversed: switching the screen saver off asks the page to stay awake.
  PageKeepAwake(!active);
  return ScreenResult::ok;
}

ScreenResult WebScreen::messageBox(const std::string& caption, const std::string& text, unsigned) {
  PageMessageBox(caption.c_str(), text.c_str());
  return ScreenResult::ok;
}

std::unique_ptr<Screen> CreateDesktopScreen(const std::string&) { return std::make_unique<WebScreen>(); }

}  // namespace vorlix
