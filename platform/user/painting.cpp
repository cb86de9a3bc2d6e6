// Update regions and painting. Each window keeps the part of its client
// area that needs painting as a region in client coordinates; BeginPaint
// hands out a device context clipped to that region and to what of the
// window is visible, then validates it. Device contexts keep the surface
// they draw into alive, so a window destroyed while one is out (a
// transition cut short by closing) leaves nothing dangling.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "user/window_manager.h"

namespace vorlix {

namespace {

struct OpenDc {
  HWND window;
  std::shared_ptr<Surface> surface;
};
std::unordered_map<HDC, OpenDc> g_openDcs;

// The screen's own context: drawing on the desktop shows nothing, but
// memory contexts made compatible with it get the screen's depth.
std::shared_ptr<Surface> DesktopSurface() {
  static std::shared_ptr<Surface> desktop;
  int depth = CurrentScreen().facts().bitsPerPixel;
  if (!desktop || desktop->bitsPerPixel != depth) {
    desktop = std::make_shared<Surface>();
    desktop->width = desktop->height = 1;
    desktop->bitsPerPixel = depth;
    desktop->devicePalette = depth == 8;
    desktop->stride = 4;
    desktop->owned.assign(4, 0);
    desktop->top = desktop->owned.data();
  }
  return desktop;
}

HDC OpenContext(const Window& w, POINT origin, const Region& clip) {
  std::shared_ptr<Surface> surface = SurfaceOf(w);
  if (!surface) return nullptr;
  HDC dc = DcCreateForSurface(w.handle, surface.get(), origin, clip);
  if (dc) g_openDcs[dc] = OpenDc{w.handle, surface};
  return dc;
}

void CloseContext(HDC dc) {
  auto it = g_openDcs.find(dc);
  if (it == g_openDcs.end()) return;
  DcDestroy(dc);
  g_openDcs.erase(it);
}

SIZE ClientSize(const Window& w) {
  RECT c = ClientRectInWindow(w);
  return SIZE{c.right - c.left, c.bottom - c.top};
}

bool NeedsPaint(const Window& w, uint64_t now) {
  return !w.update.empty() && w.paintHeldUntil <= now && IsShownOnScreen(w);
}

HWND FindPaintBelow(HWND handle, uint64_t now) {
  WindowRef w = FindWindow(handle);
  if (!w || !w->visible || w->destroying) return nullptr;
  if (w->queue.get() == &ThreadQueue() && NeedsPaint(*w, now)) return handle;
  std::vector<HWND> children = w->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (HWND found = FindPaintBelow(*it, now)) return found;
  return nullptr;
}

void PaintTree(HWND handle) {
  WindowRef w = FindWindow(handle);
  if (!w) return;
  if (NeedsPaint(*w, ~uint64_t(0))) Send(handle, WM_PAINT, 0, 0);
  std::vector<HWND> children = w->children;
  for (HWND child : children) PaintTree(child);
}

}  // namespace

void InvalidateClient(Window& w, const Region& area, bool erase, bool children) {
  SIZE client = ClientSize(w);
  Region part = area;
  part.intersect(RECT{0, 0, client.cx, client.cy});
  if (!part.empty()) {
    w.update.add(part);
    if (erase) w.erasePending = true;
  }
  // A parent without WS_CLIPCHILDREN paints over its children, so they
  // must repaint the same pixels afterwards.
  if (!children || (w.style & WS_CLIPCHILDREN)) return;
  for (HWND h : w.children) {
    WindowRef child = FindWindow(h);
    if (!child || !child->visible) continue;
    RECT cc = ClientRectInWindow(*child);
    Region childPart = part;
    childPart.offset(-(child->rect.left + cc.left), -(child->rect.top + cc.top));
    InvalidateClient(*child, childPart, erase, true);
  }
}

// A window that is shown, grows or changes its frame has its background
// erased at once, as on Windows, instead of at its next BeginPaint; its
// WM_PAINT then comes without an erase. Its children wait for their paint.
void EraseNow(HWND window) {
  WindowRef w = FindWindow(window);
  if (!w || !w->erasePending || !IsShownOnScreen(*w)) return;
  POINT origin = ClientOriginOnSurface(*w);
  Region clip = w->update;
  clip.offset(origin.x, origin.y);
  clip.intersect(VisibleClientRegion(*w));
  HDC dc = OpenContext(*w, origin, clip);
  if (!dc) return;
  w->erasePending = false;
  w->eraseRefused = Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  CloseContext(dc);
  PresentAll();
}

void InvalidateParentArea(const Window& w, const RECT& rectInParent) {
  WindowRef parent = FindWindow(w.parent);
  if (parent && (w.style & WS_CHILD)) InvalidateClient(*parent, Region(rectInParent), true, true);
}

void PresentAll() {
  for (HWND top : TopLevelWindowsTopFirst()) {
    WindowRef w = FindWindow(top);
    if (!w || !w->surface || w->surface->dirty.empty()) continue;
    CurrentScreen().present(w->id, w->surface->dirty);
    w->surface->dirty.clear();
  }
}

HWND FindWindowToPaint(HWND filter) {
  uint64_t now = CurrentScreen().now();
  if (filter) return FindPaintBelow(filter, now);
  for (HWND top : TopLevelWindowsTopFirst())
    if (HWND found = FindPaintBelow(top, now)) return found;
  return nullptr;
}

uint64_t NextPaintHold(HWND) {
  uint64_t now = CurrentScreen().now(), best = 0;
  for (const WindowRef& w : AllWindows())
    if (!w->update.empty() && w->paintHeldUntil > now && IsShownOnScreen(*w) && (!best || w->paintHeldUntil < best))
      best = w->paintHeldUntil;
  return best;
}

// The frame, caption and scroll bars, drawn plainly through GDI.
void DrawNonClient(Window& w) {
  Insets in = NonClientInsets(w);
  if (!in.left && !in.top && !in.right && !in.bottom) return;
  std::shared_ptr<Surface> surface = SurfaceOf(w);
  if (!surface || !IsShownOnScreen(w)) return;
  POINT o = WindowOriginOnSurface(w);
  int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  Region area(RECT{o.x, o.y, o.x + width, o.y + height});
  RECT c = ClientRectInWindow(w);
  area.subtract(RECT{o.x + c.left, o.y + c.top, o.x + c.right, o.y + c.bottom});
  if (WindowRef parent = FindWindow(w.parent); parent && (w.style & WS_CHILD)) {
    POINT po = ClientOriginOnSurface(*parent);
    SIZE ps = ClientSize(*parent);
    area.intersect(RECT{po.x, po.y, po.x + ps.cx, po.y + ps.cy});
  }
  area.intersect(surface->bounds());
  HDC dc = OpenContext(w, o, area);
  if (!dc) return;
  auto fill = [&](RECT r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  };
  if (in.border) fill(RECT{0, 0, width, height}, RGB(96, 96, 96));
  if (in.caption) {
    fill(RECT{in.border, in.border, width - in.border, in.border + in.caption}, RGB(40, 70, 140));
    if (w.style & WS_SYSMENU) {
      int s = in.caption - 6;
      fill(RECT{width - in.border - s - 3, in.border + 3, width - in.border - 3, in.border + 3 + s}, RGB(200, 60, 60));
    }
  }
  DrawScrollBars(w, dc);
  CloseContext(dc);
}

}  // namespace vorlix

using namespace vorlix;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  WindowRef w = FindWindow(window);
  if (!w) return FALSE;
  SIZE client = ClientSize(*w);
  InvalidateClient(*w, Region(rect ? *rect : RECT{0, 0, client.cx, client.cy}), erase != FALSE, true);
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  WindowRef w = FindWindow(window);
  if (!w) return FALSE;
  if (!rect) {
    w->update.clear();
    w->erasePending = false;
  } else {
    w->update.subtract(*rect);
    if (w->update.empty()) w->erasePending = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL) {
  WindowRef w = FindWindow(window);
  if (!w) return FALSE;
  if (rect) *rect = w->update.bounds();
  return !w->update.empty();
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  WindowRef w = FindWindow(window);
  if (!w || !paint) return nullptr;
  std::memset(paint, 0, sizeof *paint);
  ++w->beginPaints;
  w->paintHeldUntil = 0;
  DrawNonClient(*w);
  Region update = w->update;
  bool erase = w->erasePending, refused = w->eraseRefused;
  // Win32 validates at BeginPaint: what is invalidated while painting
  // comes back as a new WM_PAINT.
  w->update.clear();
  w->erasePending = false;
  w->eraseRefused = false;
  POINT origin = ClientOriginOnSurface(*w);
  Region clip = update;
  clip.offset(origin.x, origin.y);
  clip.intersect(VisibleClientRegion(*w));
  HDC dc = OpenContext(*w, origin, clip);
  paint->hdc = dc;
  paint->rcPaint = update.bounds();
  if (dc && erase) paint->fErase = Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  else if (refused) paint->fErase = TRUE;
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  CloseContext(paint->hdc);
  PresentAll();
  return TRUE;
}

HDC GetDC(HWND window) {
  if (!window) {
    std::shared_ptr<Surface> desktop = DesktopSurface();
    HDC dc = DcCreateForSurface(nullptr, desktop.get(), POINT{0, 0}, Region());
    if (dc) g_openDcs[dc] = OpenDc{nullptr, desktop};
    return dc;
  }
  WindowRef w = FindWindow(window);
  if (!w) return nullptr;
  return OpenContext(*w, ClientOriginOnSurface(*w), VisibleClientRegion(*w));
}

// The window a context from GetDC or BeginPaint draws into; null for the
// screen's context, memory contexts and closed ones.
HWND WindowFromDC(HDC dc) {
  auto it = g_openDcs.find(dc);
  return it == g_openDcs.end() ? nullptr : it->second.window;
}

int ReleaseDC(HWND, HDC dc) {
  if (g_openDcs.find(dc) == g_openDcs.end()) return 0;
  CloseContext(dc);
  PresentAll();
  return 1;
}

BOOL UpdateWindow(HWND window) {
  if (!FindWindow(window)) return FALSE;
  PaintTree(window);
  PresentAll();
  return TRUE;
}

namespace vorlix {

// Copies the pixels of `dest` (surface coordinates) from `dest` moved back
// by (dx, dy), through a buffer because the two overlap.
static void ShiftPixels(Surface& s, const Region& dest, int dx, int dy) {
  if (dest.empty()) return;
  int bytesPerPixel = s.bitsPerPixel / 8;
  RECT b = dest.bounds();
  RECT src{b.left - dx, b.top - dy, b.right - dx, b.bottom - dy};
  int w = src.right - src.left, h = src.bottom - src.top;
  std::vector<uint8_t> copy(size_t(w) * size_t(h) * size_t(bytesPerPixel));
  for (int y = 0; y < h; ++y)
    std::memcpy(&copy[size_t(y) * size_t(w) * size_t(bytesPerPixel)], s.row(src.top + y) + src.left * bytesPerPixel,
                size_t(w) * size_t(bytesPerPixel));
  for (const RECT& r : dest.rects())
    for (int y = r.top; y < r.bottom; ++y)
      std::memcpy(s.row(y) + r.left * bytesPerPixel,
                  &copy[(size_t(y - dy - src.top) * size_t(w) + size_t(r.left - dx - src.left)) * size_t(bytesPerPixel)],
                  size_t(r.right - r.left) * size_t(bytesPerPixel));
  s.dirty.add(dest);
}

}  // namespace vorlix

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect) {
  WindowRef w = FindWindow(window);
  if (!w) return FALSE;
  std::shared_ptr<Surface> surface = SurfaceOf(*w);
  SIZE client = ClientSize(*w);
  RECT area = scrollRect ? RectIntersection(*scrollRect, RECT{0, 0, client.cx, client.cy}) : RECT{0, 0, client.cx, client.cy};
  if (clipRect) area = RectIntersection(area, *clipRect);
  POINT origin = ClientOriginOnSurface(*w);
  // Pixels move only from where they were visible to where they are visible.
  Region visible = VisibleClientRegion(*w);
  visible.offset(-origin.x, -origin.y);
  visible.intersect(area);
  Region moved = visible;
  moved.offset(dx, dy);
  moved.intersect(visible);
  if (surface && !moved.empty()) {
    Region dest = moved;
    dest.offset(origin.x, origin.y);
    ShiftPixels(*surface, dest, dx, dy);
  }
  // What was waiting to be painted moves along; what nothing moved into is new.
  Region pending = w->update;
  pending.intersect(area);
  w->update.subtract(area);
  pending.offset(dx, dy);
  pending.intersect(area);
  w->update.add(pending);
  Region uncovered(area);
  uncovered.subtract(moved);
  InvalidateClient(*w, uncovered, true, false);
  if (!scrollRect)
    for (HWND h : w->children)
      if (WindowRef child = FindWindow(h)) {
        child->rect.left += dx, child->rect.right += dx, child->rect.top += dy, child->rect.bottom += dy;
      }
  PresentAll();
  return TRUE;
}
