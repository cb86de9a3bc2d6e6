// Top-level windows as SDL windows. A pop-up that covers the whole screen is
// a real full-screen window on the primary display (the desktop's own size,
// no mode change, above panels); any other pop-up is a borderless window
// where it asks to be; a framed window is decorated by the desktop and
// resizable. The window manager's rectangles include the frame; SDL places
// and sizes the client part, so the two differ by the frame the desktop
// reports (nothing under a bare X server, which draws no frames).
#include "screen/sdl/sdl_backend.h"

namespace vorlix {

SdlWindow* SdlScreen::find(ScreenWindowId id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

ScreenWindowId SdlScreen::idOf(uint32_t sdlWindowId) const {
  for (const auto& [id, w] : windows_)
    if (SDL_GetWindowID(w.window) == sdlWindowId) return id;
  return 0;
}

bool SdlScreen::coversScreen(const RECT& rect, bool popup) const {
  return popup && rect.left <= 0 && rect.top <= 0 && rect.right >= facts_.width && rect.bottom >= facts_.height;
}

static int ClientWidth(const SdlWindow& w) {
  return std::max(1, int(w.rect.right - w.rect.left) - w.frame.left - w.frame.right);
}
static int ClientHeight(const SdlWindow& w) {
  return std::max(1, int(w.rect.bottom - w.rect.top) - w.frame.top - w.frame.bottom);
}

// Puts the SDL window where the window manager's rectangle says.
void SdlScreen::placeWindow(SdlWindow& w) {
  bool fullScreen = coversScreen(w.rect, w.popup);
  if (fullScreen != w.fullScreen) {
    SDL_Rect primary;
    if (fullScreen && SDL_GetDisplayBounds(0, &primary) == 0) SDL_SetWindowPosition(w.window, primary.x, primary.y);
    SDL_SetWindowFullscreen(w.window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    w.fullScreen = fullScreen;
  }
  if (fullScreen) return;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w.window, &x, &y);
  SDL_GetWindowSize(w.window, &width, &height);
  int wantX = w.rect.left + w.frame.left, wantY = w.rect.top + w.frame.top;
  if (x != wantX || y != wantY) SDL_SetWindowPosition(w.window, wantX, wantY);
  if (width != ClientWidth(w) || height != ClientHeight(w)) SDL_SetWindowSize(w.window, ClientWidth(w), ClientHeight(w));
}

// The desktop may only know the frame once the window is mapped, and may
// change it at any time; true when it differs from what we had.
bool SdlScreen::refreshFrame(SdlWindow& w) {
  FrameInsets frame;
  if (!w.popup && !w.fullScreen &&
      SDL_GetWindowBordersSize(w.window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
    frame = FrameInsets{};
  bool changed = frame.left != w.frame.left || frame.top != w.frame.top || frame.right != w.frame.right ||
                 frame.bottom != w.frame.bottom;
  w.frame = frame;
  return changed;
}

static InputEvent MovedEvent(ScreenWindowId id, const SdlWindow& w) {
  InputEvent e;
  e.kind = InputEvent::Kind::moved;
  e.window = id;
  e.rect = w.rect;
  e.frame = RECT{w.frame.left, w.frame.top, w.frame.right, w.frame.bottom};
  return e;
}

// The desktop moved or sized the window (the user dragged it), or framed it
// anew: the window manager's rectangle follows what is on the screen. A new
// frame (the desktop only tells it once the window is mapped) keeps the
// rectangle's size, as Win32's frames do, and the client shrinks to fit.
void SdlScreen::reportGeometry(ScreenWindowId id, SdlWindow& w, std::vector<InputEvent>& events) {
  if (w.fullScreen) return;
  bool frameChanged = refreshFrame(w);
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w.window, &x, &y);
  SDL_GetWindowSize(w.window, &width, &height);
  RECT rect{x - w.frame.left, y - w.frame.top, x + width + w.frame.right, y + height + w.frame.bottom};
  if (frameChanged) {
    rect.right = rect.left + (w.rect.right - w.rect.left);
    rect.bottom = rect.top + (w.rect.bottom - w.rect.top);
  }
  bool moved = rect.left != w.rect.left || rect.top != w.rect.top || rect.right != w.rect.right ||
               rect.bottom != w.rect.bottom;
  if (!moved && !frameChanged) return;
  w.rect = rect;
  if (frameChanged) placeWindow(w);
  InputEvent e = MovedEvent(id, w);
  e.time = now();
  events.push_back(e);
}

ScreenResult SdlScreen::windowCreated(ScreenWindowId id, const ScreenWindowInfo& info, const Surface* surface) {
  if (!open_ || id == 0 || find(id)) return ScreenResult::failed;
  SdlWindow w;
  w.rect = info.rect;
  w.popup = info.popup;
  w.surface = surface;
  w.fullScreen = coversScreen(info.rect, info.popup);
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (w.popup) flags |= SDL_WINDOW_BORDERLESS;
  else flags |= SDL_WINDOW_RESIZABLE;
  if (w.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Full screen is on the primary display (SDL's display 0), whose size
  // the screen reports; SDL picks the display from the window's position.
  int x = w.rect.left, y = w.rect.top;
  SDL_Rect primary;
  if (w.fullScreen && SDL_GetDisplayBounds(0, &primary) == 0) x = primary.x, y = primary.y;
  w.window = SDL_CreateWindow("", x, y, ClientWidth(w), ClientHeight(w), flags);
  if (!w.window) {
    std::fprintf(stderr, "vorlix: cannot make a window (%s)\n", SDL_GetError());
    return ScreenResult::failed;
  }
  SetWindowTitle(w.window, info.title);
  windows_[id] = w;
  if (info.visible) windowShown(id, true);
  return ScreenResult::ok;
}

ScreenResult SdlScreen::windowMoved(ScreenWindowId id, const RECT& rect, const Surface* surface) {
  SdlWindow* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  w->rect = rect;
  w->surface = surface;
  placeWindow(*w);
  if (w->visible) presentAll(*w);
  return ScreenResult::ok;
}

ScreenResult SdlScreen::windowShown(ScreenWindowId id, bool visible) {
  SdlWindow* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  if (visible == w->visible) return ScreenResult::ok;
  w->visible = visible;
  if (!visible) {
    SDL_HideWindow(w->window);
    return ScreenResult::ok;
  }
  SDL_ShowWindow(w->window);
  if (w->fullScreen) SDL_RaiseWindow(w->window);
  reportGeometry(id, *w, pending_);
  presentAll(*w);
  return ScreenResult::ok;
}

ScreenResult SdlScreen::windowRaised(ScreenWindowId id) {
  SdlWindow* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  SDL_RaiseWindow(w->window);
  return ScreenResult::ok;
}

ScreenResult SdlScreen::windowTitle(ScreenWindowId id, const std::string& title) {
  SdlWindow* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  SetWindowTitle(w->window, title);
  return ScreenResult::ok;
}

ScreenResult SdlScreen::windowDestroyed(ScreenWindowId id) {
  SdlWindow* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  SDL_DestroyWindow(w->window);
  windows_.erase(id);
  return ScreenResult::ok;
}

}  // namespace vorlix
