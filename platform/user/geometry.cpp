// Where a window lies: its frame, caption and scroll bars around the client
// area, its place on its top-level window's surface and on the screen, and
// the part of its client area that is not covered (its visible region).
#include "user/window_manager.h"

namespace vorlix {

bool IsPopupWindow(const Window& w) {
  return (w.style & WS_POPUP) && !(w.style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER));
}

// A desktop that draws frames itself leaves only the scroll bars to us; the
// frame's sides are as thick as the desktop says.
static Insets DesktopInsets(const Window& w) {
  Insets in;
  in.vertical = (w.style & WS_VSCROLL) != 0;
  in.horizontal = (w.style & WS_HSCROLL) != 0;
  in.left = w.desktopFrame.left;
  in.top = w.desktopFrame.top;
  in.right = w.desktopFrame.right + (in.vertical ? kScrollBarSize : 0);
  in.bottom = w.desktopFrame.bottom + (in.horizontal ? kScrollBarSize : 0);
  return in;
}

Insets NonClientInsets(const Window& w) {
  if (!(w.style & WS_CHILD) && !IsPopupWindow(w) && CurrentScreen().drawsFrames()) return DesktopInsets(w);
  Insets in;
  if (w.style & WS_THICKFRAME) in.border = kThickFrame;
  else if (w.style & (WS_BORDER | WS_DLGFRAME)) in.border = 1;
  if ((w.style & WS_CAPTION) == WS_CAPTION) in.caption = kCaptionHeight;
  in.vertical = (w.style & WS_VSCROLL) != 0;
  in.horizontal = (w.style & WS_HSCROLL) != 0;
  in.left = in.border;
  in.top = in.border + in.caption;
  in.right = in.border + (in.vertical ? kScrollBarSize : 0);
  in.bottom = in.border + (in.horizontal ? kScrollBarSize : 0);
  return in;
}

RECT ClientRectInWindow(const Window& w) {
  Insets in = NonClientInsets(w);
  int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  RECT r{in.left, in.top, width - in.right, height - in.bottom};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

POINT WindowOriginOnSurface(const Window& w) {
  if (!(w.style & WS_CHILD)) return POINT{0, 0};
  WindowRef parent = FindWindow(w.parent);
  if (!parent) return POINT{0, 0};
  POINT p = ClientOriginOnSurface(*parent);
  return POINT{p.x + w.rect.left, p.y + w.rect.top};
}

POINT ClientOriginOnSurface(const Window& w) {
  POINT p = WindowOriginOnSurface(w);
  RECT c = ClientRectInWindow(w);
  return POINT{p.x + c.left, p.y + c.top};
}

POINT WindowOriginOnScreen(const Window& w) {
  if (!(w.style & WS_CHILD)) return POINT{w.rect.left, w.rect.top};
  WindowRef parent = FindWindow(w.parent);
  if (!parent) return POINT{w.rect.left, w.rect.top};
  POINT p = WindowOriginOnScreen(*parent);
  RECT c = ClientRectInWindow(*parent);
  return POINT{p.x + c.left + w.rect.left, p.y + c.top + w.rect.top};
}

std::shared_ptr<Surface> SurfaceOf(const Window& w) {
  if (!(w.style & WS_CHILD)) return w.surface;
  WindowRef top = FindWindow(TopLevelOf(w.handle));
  return top ? top->surface : nullptr;
}

bool IsShownOnScreen(const Window& w) {
  if (!w.visible || w.destroying) return false;
  if (!(w.style & WS_CHILD)) return true;
  WindowRef parent = FindWindow(w.parent);
  return parent && IsShownOnScreen(*parent);
}

static RECT WindowRectOnSurface(const Window& w) {
  POINT o = WindowOriginOnSurface(w);
  return RECT{o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top)};
}

// Removes from `region` the siblings of `w` that lie above it.
static void SubtractSiblingsAbove(const Window& w, Region& region) {
  WindowRef parent = FindWindow(w.parent);
  if (!parent) return;
  bool above = false;
  for (HWND h : parent->children) {
    if (h == w.handle) {
      above = true;
      continue;
    }
    WindowRef s = FindWindow(h);
    if (above && s && s->visible && !s->destroying) region.subtract(WindowRectOnSurface(*s));
  }
}

// The client area, cut by every ancestor's client area, by siblings above
// (WS_CLIPSIBLINGS at each level) and by children (WS_CLIPCHILDREN).
Region VisibleClientRegion(const Window& w) {
  if (!IsShownOnScreen(w)) return Region();
  POINT o = ClientOriginOnSurface(w);
  RECT c = ClientRectInWindow(w);
  Region region(RECT{o.x, o.y, o.x + (c.right - c.left), o.y + (c.bottom - c.top)});
  for (WindowRef level = FindWindow(w.handle); level && (level->style & WS_CHILD);) {
    WindowRef parent = FindWindow(level->parent);
    if (!parent) break;
    POINT po = ClientOriginOnSurface(*parent);
    RECT pc = ClientRectInWindow(*parent);
    region.intersect(RECT{po.x, po.y, po.x + (pc.right - pc.left), po.y + (pc.bottom - pc.top)});
    if (level->style & WS_CLIPSIBLINGS) SubtractSiblingsAbove(*level, region);
    level = parent;
  }
  if (w.style & WS_CLIPCHILDREN)
    for (HWND h : w.children) {
      WindowRef child = FindWindow(h);
      if (child && child->visible && !child->destroying) region.subtract(WindowRectOnSurface(*child));
    }
  std::shared_ptr<Surface> surface = SurfaceOf(w);
  if (surface) region.intersect(surface->bounds());
  return region;
}

}  // namespace vorlix
