// Top-level windows as SDL windows. A pop-up that covers the whole screen is
// a real full-screen window (the desktop's own size, no mode change, above
// panels) on the screen's display, or on the display that holds the
// window's centre when an existing window becomes one; any other pop-up is
// a borderless window where it asks to be; a framed window is decorated by
// the desktop and resizable. The window manager's rectangles include the
// frame; SDL places and sizes the client part, so the two differ by the
// frame the desktop reports (nothing under a bare X server, which draws no
// frames). Screen coordinates are the desktop's, less the screen display's
// top-left corner.
//
// Nothing here waits for the desktop: windows are shown and hidden through
// the desktop link, which on X11 does not wait for the window manager. SDL
// learns the outcome from the server's events, the program goes on
// meanwhile, and the window is drawn when it is exposed.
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

// The display an existing window goes full screen on: the one holding its
// centre (SDL's own rule for a window's display), else the screen's.
int SdlScreen::fullScreenDisplay(const SdlWindow& w) const {
  int index = w.window ? SDL_GetWindowDisplayIndex(w.window) : -1;
  return index >= 0 ? index : display_;
}

// Puts the SDL window where the window manager's rectangle says.
void SdlScreen::placeWindow(SdlWindow& w) {
  bool fullScreen = coversScreen(w.rect, w.popup);
  if (fullScreen != w.fullScreen) {
    takeBackFramebuffer(w, true);
    SDL_Rect bounds;
    if (fullScreen && SDL_GetDisplayBounds(fullScreenDisplay(w), &bounds) == 0)
      SDL_SetWindowPosition(w.window, bounds.x, bounds.y);
    if (w.ownFullScreen) link_->setFullScreen(w.window, false, w.mapped);
    else SDL_SetWindowFullscreen(w.window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    w.ownFullScreen = false;
    w.fullScreen = fullScreen;
  }
  if (fullScreen) return;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w.window, &x, &y);
  SDL_GetWindowSize(w.window, &width, &height);
  int wantX = origin_.x + w.rect.left + w.frame.left, wantY = origin_.y + w.rect.top + w.frame.top;
  if (x != wantX || y != wantY) SDL_SetWindowPosition(w.window, wantX, wantY);
  if (width != ClientWidth(w) || height != ClientHeight(w)) SDL_SetWindowSize(w.window, ClientWidth(w), ClientHeight(w));
}

// The desktop may tell the frame only once the window is mapped, and may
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

// A framed window's frame, asked for before the window is first shown, goes
// around the client the program asked for, as a frame told later does (see
// reportGeometry): the program then sizes the window knowing the frame, and
// a window fitted to the work area keeps its frame inside it from the first
// picture on. A desktop that cannot tell before showing is not waited for;
// one that can answers at once, and is given two seconds when busy.
void SdlScreen::learnFrameBeforeShown(SdlWindow& w) {
  constexpr int kAnswerMs = 2000;
  if (w.popup || w.fullScreen || !link_->learnFrameBeforeShown(w.window, kAnswerMs) || !refreshFrame(w)) return;
  const int width = int(w.rect.right - w.rect.left), height = int(w.rect.bottom - w.rect.top);
  w.rect.right = w.rect.left + w.frame.left + width + w.frame.right;
  w.rect.bottom = w.rect.top + w.frame.top + height + w.frame.bottom;
  // SDL places the client, which is then inside the frame; the window
  // itself stays where it was made, where the window manager puts the
  // frame's corner.
  SDL_SetWindowPosition(w.window, origin_.x + w.rect.left + w.frame.left, origin_.y + w.rect.top + w.frame.top);
  w.frameBeforeShown = true;
}

bool SdlScreen::frameBeforeShown(ScreenWindowId id, RECT& rect, RECT& frame) {
  SdlWindow* w = find(id);
  if (!w || !w->frameBeforeShown) return false;
  rect = w->rect;
  frame = RECT{w->frame.left, w->frame.top, w->frame.right, w->frame.bottom};
  return true;
}

static InputEvent MovedEvent(ScreenWindowId id, const SdlWindow& w) {
  InputEvent e;
  e.kind = InputEvent::Kind::moved;
  e.window = id;
  e.rect = w.rect;
  e.frame = RECT{w.frame.left, w.frame.top, w.frame.right, w.frame.bottom};
  return e;
}

// The desktop moved or sized the window (the user dragged or maximised it),
// or framed it anew: the window manager's rectangle follows what is on the
// screen, the client as the desktop sized it and the frame around it. So
// a first frame told only once the window is mapped leaves the client the
// size the program asked for, and a maximised window is drawn at its new
// size.
void SdlScreen::reportGeometry(ScreenWindowId id, SdlWindow& w, std::vector<InputEvent>& events) {
  if (w.fullScreen || w.gone) return;
  bool frameChanged = refreshFrame(w);
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w.window, &x, &y);
  SDL_GetWindowSize(w.window, &width, &height);
  x -= origin_.x, y -= origin_.y;
  RECT rect{x - w.frame.left, y - w.frame.top, x + width + w.frame.right, y + height + w.frame.bottom};
  bool moved = rect.left != w.rect.left || rect.top != w.rect.top || rect.right != w.rect.right ||
               rect.bottom != w.rect.bottom;
  if (!moved && !frameChanged) return;
  w.rect = rect;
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
  // A new full-screen window goes to the screen's display. Where the link
  // owns full screen it is a borderless window over the display that asks
  // the window manager for full screen as its initial state (without one it
  // covers the display as it is); SDL's full screen would wait for the
  // window manager when shown.
  w.ownFullScreen = w.fullScreen && link_->ownsFullScreen();
  if (w.fullScreen && !w.ownFullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int x = origin_.x + w.rect.left, y = origin_.y + w.rect.top;
  int width = ClientWidth(w), height = ClientHeight(w);
  if (w.ownFullScreen) x = origin_.x, y = origin_.y, width = origin_.w, height = origin_.h;
  else if (w.fullScreen) x = y = int(SDL_WINDOWPOS_UNDEFINED_DISPLAY(display_));
  w.window = SDL_CreateWindow("", x, y, width, height, flags);
  if (!w.window) {
    std::fprintf(stderr, "vorlix: cannot make a window (%s)\n", SDL_GetError());
    return ScreenResult::failed;
  }
  link_->adopt(w.window);
  if (w.ownFullScreen) link_->setFullScreen(w.window, true, false);
  SetWindowTitle(w.window, info.title);
  learnFrameBeforeShown(w);
  windows_[id] = w;
  if (info.visible) windowShown(id, true);
  return ScreenResult::ok;
}

ScreenResult SdlScreen::windowMoved(ScreenWindowId id, const RECT& rect, const Surface* surface) {
  SdlWindow* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  w->rect = rect;
  if (surface != w->surface) w->lent = nullptr;  // the window manager has dropped the one lent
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
  if (w->gone) return ScreenResult::ok;
  if (!visible) {
    link_->hide(w->window);
    SDL_PumpEvents();  // SDL takes what the desktop has said so far
    w->mapped = false;
    return ScreenResult::ok;
  }
  showOnDesktop(id, *w);
  return ScreenResult::ok;
}

void SdlScreen::showOnDesktop(ScreenWindowId id, SdlWindow& w) {
  w.shownAt = now();
  w.toldNotShown = false;
  if (link_->show(w.window)) w.mapped = true;
  if (w.fullScreen) SDL_RaiseWindow(w.window);
  reportGeometry(id, w, pending_);
  w.held = true;
  // Drawn straight into the framebuffer from now on, before the program
  // draws its first picture into a surface of its own.
  if (SDL_Surface* target = SDL_GetWindowSurface(w.window)) lendFramebuffer(w, target);
}

// A desktop may keep a window unmapped for ever (a window manager that
// never maps it): the program goes on, and is told once on stderr.
void SdlScreen::checkShown() {
  constexpr uint64_t kPatienceMs = 5000;
  for (auto& [id, w] : windows_) {
    if (!w.visible || w.mapped || w.gone || w.toldNotShown || now() - w.shownAt < kPatienceMs) continue;
    w.toldNotShown = true;
    std::fprintf(stderr,
                 "vorlix: the desktop has not shown the window after %llu seconds; going on, it is drawn once shown\n",
                 static_cast<unsigned long long>(kPatienceMs / 1000));
  }
}

// The desktop destroyed the window (xdotool windowclose, a misbehaving
// window manager): nothing may be asked of it any more, and the program is
// asked to close it as if its close box had been clicked, so that it ends
// the way it always does.
void SdlScreen::noticeGone(ScreenWindowId id, SdlWindow& w, std::vector<InputEvent>& events) {
  if (w.gone) return;
  w.gone = true;
  desktopDestroyedAWindow_ = true;
  w.mapped = false;
  InputEvent e;
  e.kind = InputEvent::Kind::close;
  e.window = id;
  e.time = now();
  events.push_back(e);
}

ScreenResult SdlScreen::windowRaised(ScreenWindowId id) {
  SdlWindow* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  if (!w->gone) SDL_RaiseWindow(w->window);
  return ScreenResult::ok;
}

ScreenResult SdlScreen::windowTitle(ScreenWindowId id, const std::string& title) {
  SdlWindow* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  SetWindowTitle(w->window, title);
  return ScreenResult::ok;
}

// SDL hides a window before destroying it, and on X11 waits for the window
// manager to have unmapped it; hidden through the link first, SDL finds it
// unmapped when it asks the server, and has nothing to wait for. A window the desktop destroyed is
// left to SDL as it is: its hiding would wait for ever on a window that
// cannot answer, and there is nothing left to free on the server.
//
// The SDL window itself is freed later, at the next wait that may block:
// freeing it detaches its shared-memory framebuffer after the display server
// has let it go, so this process frees every page of it (33 MB at 3840 x
// 2160), and the last window of a program goes right before the program
// ends, when the display server does that instead once the connection
// closes. Unmapped, the window shows nothing meanwhile.
ScreenResult SdlScreen::windowDestroyed(ScreenWindowId id) {
  SdlWindow* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  forgetFramebuffer(*w);
  if (!w->gone) {
    if (link_->hideBeforeDestroying(w->window)) SDL_PumpEvents();
    retired_.push_back(w->window);
  }
  link_->release(w->window);
  windows_.erase(id);
  return ScreenResult::ok;
}

void SdlScreen::destroyRetired() {
  for (SDL_Window* window : retired_) SDL_DestroyWindow(window);
  retired_.clear();
}

}  // namespace vorlix
