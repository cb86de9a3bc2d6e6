// SDL events into the screen's input events, one small handler per kind.
// Positions are made relative to the window's rectangle (frame included) by
// adding the frame the desktop draws; SDL reports them from the client's
// corner. Click counts are SDL's own idea and are ignored: double clicks are
// decided by the window manager from the time and place of presses, so the
// real and the virtual screen agree. Characters come from the window
// manager's TranslateMessage for the same reason; SDL's text input is unused.
#include "screen/sdl/sdl_backend.h"

namespace vorlix {

namespace {

// SDL stamps events with its 32-bit tick count; widen it against the clock.
uint64_t WidenTicks(uint32_t stamp) {
  uint64_t now = SDL_GetTicks64();
  return now - uint32_t(uint32_t(now) - stamp);
}

}  // namespace

InputEvent SdlScreen::eventAt(uint32_t sdlWindowId, int clientX, int clientY, uint32_t timestamp) const {
  InputEvent e;
  e.window = idOf(sdlWindowId);
  e.time = WidenTicks(timestamp) - startTicks_;
  auto it = windows_.find(e.window);
  if (it == windows_.end()) {
    e.window = 0;
    SDL_GetGlobalMouseState(&e.x, &e.y);
    e.x -= origin_.x, e.y -= origin_.y;
    return e;
  }
  const SdlWindow& w = it->second;
  e.x = clientX + (w.fullScreen ? 0 : w.frame.left);
  e.y = clientY + (w.fullScreen ? 0 : w.frame.top);
  return e;
}

void SdlScreen::onKey(const SDL_KeyboardEvent& k, std::vector<InputEvent>& events) {
  unsigned vk = VirtualKeyFromSdl(k.keysym.sym, k.keysym.scancode);
  if (vk == 0) return;
  InputEvent e = eventAt(k.windowID, lastMouseX_, lastMouseY_, k.timestamp);
  e.kind = k.type == SDL_KEYDOWN ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp;
  e.virtualKey = vk;
  e.alt = (k.keysym.mod & KMOD_ALT) != 0;
  events.push_back(e);
}

void SdlScreen::onMouseMotion(const SDL_MouseMotionEvent& m, std::vector<InputEvent>& events) {
  if (m.which == SDL_TOUCH_MOUSEID) return;
  lastMouseX_ = m.x, lastMouseY_ = m.y, lastMouseWindow_ = m.windowID;
  InputEvent e = eventAt(m.windowID, m.x, m.y, m.timestamp);
  e.kind = InputEvent::Kind::mouseMove;
  events.push_back(e);
}

void SdlScreen::onMouseButton(const SDL_MouseButtonEvent& b, std::vector<InputEvent>& events) {
  if (b.which == SDL_TOUCH_MOUSEID) return;
  MouseButton button;
  switch (b.button) {
    case SDL_BUTTON_LEFT: button = MouseButton::left; break;
    case SDL_BUTTON_RIGHT: button = MouseButton::right; break;
    case SDL_BUTTON_MIDDLE: button = MouseButton::middle; break;
    default: return;
  }
  lastMouseX_ = b.x, lastMouseY_ = b.y, lastMouseWindow_ = b.windowID;
  InputEvent e = eventAt(b.windowID, b.x, b.y, b.timestamp);
  e.kind = b.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::buttonDown : InputEvent::Kind::buttonUp;
  e.button = button;
  events.push_back(e);
}

// One notch is one unit of SDL's integer delta; Win32 counts WHEEL_DELTA
// (120) per notch, positive away from the user.
void SdlScreen::onWheel(const SDL_MouseWheelEvent& m, std::vector<InputEvent>& events) {
  int notches = m.direction == SDL_MOUSEWHEEL_FLIPPED ? -m.y : m.y;
  if (notches == 0 || m.which == SDL_TOUCH_MOUSEID) return;
  InputEvent e = eventAt(m.windowID, m.mouseX, m.mouseY, m.timestamp);
  e.kind = InputEvent::Kind::wheel;
  e.wheelDelta = notches * 120;
  events.push_back(e);
}

void SdlScreen::onWindowEvent(const SDL_WindowEvent& we, std::vector<InputEvent>& events) {
  ScreenWindowId id = idOf(we.windowID);
  SdlWindow* w = find(id);
  if (!w) return;
  switch (we.event) {
    case SDL_WINDOWEVENT_CLOSE: {
      InputEvent e = eventAt(we.windowID, 0, 0, we.timestamp);
      e.kind = InputEvent::Kind::close;
      events.push_back(e);
      break;
    }
    case SDL_WINDOWEVENT_SHOWN:
      if (!w->mapped) link_->shownFirst(w->window);
      w->mapped = true;
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      w->mapped = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      w->mapped = true;
      presentAll(*w);
      reportGeometry(id, *w, events);
      break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      reportGeometry(id, *w, events);
      break;
    default:
      break;
  }
}

// The desktop destroyed a window, or changed one of its properties (the
// window manager tells a frame's size through one, at any time).
void SdlScreen::onSystemEvent(const SDL_Event& e, std::vector<InputEvent>& events) {
  const DesktopNotice notice = link_->noticeOf(e);
  for (auto& [id, w] : windows_) {
    if (w.window != notice.window) continue;
    if (notice.kind == DesktopNotice::Kind::destroyed) noticeGone(id, w, events);
    else if (notice.kind == DesktopNotice::Kind::propertyChanged) reportGeometry(id, w, events);
  }
}

void SdlScreen::translate(const SDL_Event& e, std::vector<InputEvent>& events) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: onKey(e.key, events); break;
    case SDL_MOUSEMOTION: onMouseMotion(e.motion, events); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: onMouseButton(e.button, events); break;
    case SDL_MOUSEWHEEL: onWheel(e.wheel, events); break;
    case SDL_WINDOWEVENT: onWindowEvent(e.window, events); break;
    case SDL_SYSWMEVENT: onSystemEvent(e, events); break;
    default: break;
  }
}

}  // namespace vorlix
