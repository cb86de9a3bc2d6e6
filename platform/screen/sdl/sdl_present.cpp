// Presenting: the dirty rectangles of a window's surface are copied into the
// SDL window's framebuffer and only those rectangles are sent to the display
// (SDL_UpdateWindowSurfaceRects; shared memory on X11). One row routine per
// source depth:
//   - 32 bits into an x-R-G-B framebuffer: the layouts match, a row memcpy
//     (the usual case on X11 and Wayland);
//   - 8 bits (the emulated palette display, and 8-bit windows): a lookup
//     through the system palette, mapped once per present to the
//     framebuffer's pixel format;
//   - anything else: SDL_ConvertPixels, the general path.
// The surface's non-client part, if any, is the desktop's frame and is not
// shown: the framebuffer starts at the client's top-left corner.
#include <cstdio>
#include <cstring>
#include <new>

#include "internal/bridge.h"
#include "screen/sdl/sdl_backend.h"

namespace vorlix {

namespace {

// More rectangles than this go to the display as their bounding box: one
// large upload costs less than many small round trips.
constexpr size_t kMostUpdateRects = 32;

Uint32 SdlFormatOf(const Surface& s) {
  switch (s.bitsPerPixel) {
    case 16: return SDL_PIXELFORMAT_RGB565;
    case 24: return SDL_PIXELFORMAT_BGR24;  // bytes B, G, R
    default: return SDL_PIXELFORMAT_RGB888;  // bytes B, G, R, x
  }
}

bool IsXrgb(Uint32 format) { return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888; }

// The 256 colours of an 8-bit surface as framebuffer pixels.
void BuildLookup(const Surface& s, const SDL_PixelFormat* format, Uint32 lookup[256]) {
  const PALETTEENTRY* system = SystemPaletteEntries();
  for (int i = 0; i < 256; ++i) {
    if (s.devicePalette || s.colours.empty()) {
      lookup[i] = SDL_MapRGB(format, system[i].peRed, system[i].peGreen, system[i].peBlue);
    } else {
      const RGBQUAD& q = s.colours[size_t(i) < s.colours.size() ? size_t(i) : 0];
      lookup[i] = SDL_MapRGB(format, q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
  }
}

struct RowCopy {
  const Surface& source;
  SDL_Surface* target;
  Uint32 lookup[256];
  std::vector<Uint32> scratch;  // one row of x-R-G-B for 8-bit into other formats
};

void CopyRow(RowCopy& c, int y, int x0, int x1, int targetX, int targetY) {
  const uint8_t* from = c.source.row(y);
  uint8_t* to = static_cast<uint8_t*>(c.target->pixels) + ptrdiff_t(targetY) * c.target->pitch;
  const Uint32 format = c.target->format->format;
  const int count = x1 - x0;
  if (c.source.bitsPerPixel == 32 && IsXrgb(format)) {
    std::memcpy(to + 4 * targetX, from + 4 * x0, size_t(count) * 4);
  } else if (c.source.bitsPerPixel == 8 && c.target->format->BytesPerPixel == 4) {
    Uint32* out = reinterpret_cast<Uint32*>(to) + targetX;
    for (int i = 0; i < count; ++i) out[i] = c.lookup[from[x0 + i]];
  } else if (c.source.bitsPerPixel == 8) {
    c.scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i) c.scratch[size_t(i)] = c.lookup[from[x0 + i]];
    SDL_ConvertPixels(count, 1, SDL_PIXELFORMAT_RGB888, c.scratch.data(), count * 4, format,
                      to + targetX * c.target->format->BytesPerPixel, c.target->pitch);
  } else if (c.source.bitsPerPixel >= 16) {
    const int bytes = c.source.bitsPerPixel / 8;
    SDL_ConvertPixels(count, 1, SdlFormatOf(c.source), from + x0 * bytes, count * bytes, format,
                      to + targetX * c.target->format->BytesPerPixel, c.target->pitch);
  }
}

}  // namespace

// A desktop that cannot show the pixels would otherwise run the show
// invisibly: it is said once, and the window is asked to close, so the
// program ends the way it does when the user closes it.
ScreenResult SdlScreen::presentFailed(SdlWindow& w) {
  if (w.presentFailed) return ScreenResult::failed;
  w.presentFailed = true;
  const char* error = SDL_GetError();
  std::fprintf(stderr, "vorlix: cannot show the window's pixels on this desktop (%s%s%s); closing it\n",
               SDL_GetCurrentVideoDriver(), *error ? ": " : "", error);
  for (const auto& [id, candidate] : windows_) {
    if (&candidate != &w) continue;
    InputEvent e;
    e.kind = InputEvent::Kind::close;
    e.window = id;
    e.time = now();
    pending_.push_back(e);
  }
  wake();
  return ScreenResult::failed;
}

ScreenResult SdlScreen::presentRects(SdlWindow& w, const Region& dirty) {
  if (!w.surface || !w.surface->top || w.gone || w.held) return ScreenResult::ok;
  SDL_Surface* target = SDL_GetWindowSurface(w.window);
  if (!target) return presentFailed(w);
  // SDL remade the framebuffer with no size change seen first, and the
  // surface's pixels went with the old one: it starts again from nothing.
  if (w.lent && w.lent->top != target->pixels) takeBackFramebuffer(w, false);
  lendFramebuffer(w, target);
  const bool direct = w.lent && w.lent->top == target->pixels;
  const Surface& s = *w.surface;
  // The framebuffer shows the client part of the surface.
  const int originX = w.fullScreen ? 0 : w.frame.left, originY = w.fullScreen ? 0 : w.frame.top;
  Region area = dirty;
  area.intersect(s.bounds());
  area.intersect(RECT{originX, originY, originX + target->w, originY + target->h});
  if (area.empty()) return ScreenResult::ok;

  RowCopy copy{s, target, {}, {}};
  // A format SDL needs to build the lookup table; 8-bit into 4-byte pixels
  // uses the framebuffer's own format, the rest goes through x-R-G-B.
  SDL_PixelFormat* xrgb = nullptr;
  if (s.bitsPerPixel == 8) {
    xrgb = target->format->BytesPerPixel == 4 ? nullptr : SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
    BuildLookup(s, xrgb ? xrgb : target->format, copy.lookup);
  }
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  std::vector<SDL_Rect> rects;
  for (const RECT& r : area.rects()) {
    if (!direct)
      for (int y = r.top; y < r.bottom; ++y) CopyRow(copy, y, r.left, r.right, r.left - originX, y - originY);
    rects.push_back(SDL_Rect{r.left - originX, r.top - originY, r.right - r.left, r.bottom - r.top});
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (xrgb) SDL_FreeFormat(xrgb);
  if (rects.size() > kMostUpdateRects) {
    RECT b = area.bounds();
    rects.assign(1, SDL_Rect{b.left - originX, b.top - originY, b.right - b.left, b.bottom - b.top});
  }
  if (SDL_UpdateWindowSurfaceRects(w.window, rects.data(), int(rects.size())) != 0) return presentFailed(w);
  return ScreenResult::ok;
}

// A full-screen window at the screen's depth has the framebuffer's own
// layout, so its surface can be the framebuffer: every present is then only
// the request to show the rectangles, and the screen's pixels exist once in
// the process, not twice (33 MB at 3840 x 2160). SDL frees or remakes the
// framebuffer when the window's size changes and when it is destroyed; the
// surface has pixels of its own again before either (see WatchSizeChanges,
// placeWindow, windowDestroyed). The surface belongs to the window manager,
// which lends it here for as long as the window shows it.
void SdlScreen::lendFramebuffer(SdlWindow& w, SDL_Surface* target) {
  if (w.lent || !w.fullScreen || !w.surface || !w.surface->top || w.surface->bitsPerPixel != 32) return;
  if (!IsXrgb(target->format->format) || SDL_MUSTLOCK(target) || target->w != w.surface->width ||
      target->h != w.surface->height || target->pitch < target->w * 4)
    return;
  auto* s = const_cast<Surface*>(w.surface);
  auto* pixels = static_cast<uint8_t*>(target->pixels);
  for (int y = 0; y < s->height; ++y) std::memcpy(pixels + ptrdiff_t(y) * target->pitch, s->row(y), size_t(s->width) * 4);
  s->top = pixels;
  s->stride = target->pitch;
  // Lent as the window is shown as a rule, before anything is drawn into it.
  s->owned.freeUnused();
  w.lent = s;
}

void SdlScreen::takeBackFramebuffer(SdlWindow& w, bool keep) {
  Surface* s = w.lent;
  if (!s) return;
  w.lent = nullptr;
  const ptrdiff_t stride = ptrdiff_t(DibRowBytes(s->width, s->bitsPerPixel));
  ZeroedBytes own;
  try {
    own.assign(size_t(stride) * size_t(s->height), 0);
  } catch (const std::bad_alloc&) {
    // No memory for it: an empty surface, which drawing leaves alone, rather
    // than one over pixels about to be freed.
    s->width = s->height = 0;
    s->top = nullptr;
    return;
  }
  if (keep)
    for (int y = 0; y < s->height; ++y) std::memcpy(own.data() + y * stride, s->row(y), size_t(s->width) * 4);
  s->owned = std::move(own);
  s->top = s->owned.data();
  s->stride = stride;
}

// The window manager drops a destroyed window's surface right after telling
// the screen, and nothing draws into it meanwhile; pixels for it would only
// cost the end of the program a screen-sized block.
void SdlScreen::forgetFramebuffer(SdlWindow& w) {
  if (!w.lent) return;
  w.lent->width = w.lent->height = 0;
  w.lent->top = nullptr;
  w.lent = nullptr;
}

// Called by SDL as it queues each event, right after it has marked the
// framebuffer of a window whose size changed as to be remade.
int SdlScreen::WatchSizeChanges(void* screen, SDL_Event* event) {
  if (event->type != SDL_WINDOWEVENT || (event->window.event != SDL_WINDOWEVENT_RESIZED &&
                                         event->window.event != SDL_WINDOWEVENT_SIZE_CHANGED))
    return 0;
  auto* self = static_cast<SdlScreen*>(screen);
  for (auto& [id, w] : self->windows_)
    if (w.lent && SDL_GetWindowID(w.window) == event->window.windowID) self->takeBackFramebuffer(w, true);
  return 0;
}

void SdlScreen::presentAll(SdlWindow& w) {
  if (w.surface) presentRects(w, Region(w.surface->bounds()));
}

// A window just shown is usually drawn more than once before the program
// waits: its background, then what the program was starting up to show (a
// slideshow's first picture, decoded after the window is made). The desktop
// gets it once, as it is when the program next waits, or sleeps, or after
// a second of a program that only looks at its queue.
void SdlScreen::presentHeld(bool waiting) {
  constexpr uint64_t kMostHeldMs = 1000;
  for (auto& [id, w] : windows_) {
    if (!w.held || (!waiting && now() - w.shownAt < kMostHeldMs)) continue;
    w.held = false;
    if (w.visible) presentAll(w);
  }
}

ScreenResult SdlScreen::present(ScreenWindowId id, const Region& dirty) {
  SdlWindow* w = find(id);
  if (!w) return ScreenResult::unknownWindow;
  if (!w->visible) return ScreenResult::ok;
  return presentRects(*w, dirty);
}

void SdlScreen::paletteChanged() {
  if (facts_.bitsPerPixel != 8) return;
  for (auto& [id, w] : windows_)
    if (w.visible) presentAll(w);
}

}  // namespace vorlix
