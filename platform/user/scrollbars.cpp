// The scroll bars of WS_VSCROLL and WS_HSCROLL windows: range, page and
// position, drawn plainly inside the window's frame (two arrow boxes, the
// track and a thumb as long as the page is to the range). A bar whose range
// is empty, or whose page covers it, hides and gives its strip back to the
// client area, which the window learns from WM_SIZE, as on Win32.
#include <algorithm>

#include "user/window_manager.h"

namespace vorlix {

namespace {

// Gives null for a bar value other than SB_VERT or SB_HORZ, SB_BOTH included; the calls below turn
// that into their failure result.
ScrollBar* BarOf(Window& w, int bar) {
  return bar == SB_VERT ? &w.vertical : bar == SB_HORZ ? &w.horizontal : nullptr;
}

// Takes whatever is not SB_VERT as horizontal, so the bar must already be known to be one of the
// two.
const ScrollBar& BarOf(const Window& w, int bar) { return bar == SB_VERT ? w.vertical : w.horizontal; }

// The highest position still shows a full last page: range 0 to 99 with page 10 ends at 90. A page
// of 0 or 1 leaves the end at max. The result is never below min, which the clamps below rely on.
int MaxPosition(const ScrollBar& s) {
  int top = s.max - std::max(int(s.page) - 1, 0);
  return std::max(top, s.min);
}

// Where the parts lie along a bar, in window coordinates.
struct Layout {
  int start = 0, end = 0;        // the whole bar
  int trackStart = 0, trackEnd = 0;
  int thumbStart = 0, thumbLength = 0;
};

// A bar without a rectangle yields a layout of all zeros. Drawing, hit testing and dragging share
// this one calculation, so they agree on where the thumb is.
Layout LayoutOf(const Window& w, int bar) {
  Layout l;
  RECT r;
  if (!ScrollBarRect(w, bar, r)) return l;
  l.start = bar == SB_VERT ? r.top : r.left;
  l.end = bar == SB_VERT ? r.bottom : r.right;
  // On a short bar the arrow boxes shrink to half its length each, so the track cannot become
  // negative.
  int arrow = std::min(kScrollBarSize, (l.end - l.start) / 2);
  l.trackStart = l.start + arrow;
  l.trackEnd = l.end - arrow;
  int track = l.trackEnd - l.trackStart;
  const ScrollBar& s = BarOf(w, bar);
  // Computed in 64 bits, since max - min + 1 can overflow an int.
  long long range = (long long)s.max - s.min + 1;
  // With a track of 200, range 0 to 99 and page 10, the thumb is 200 * 10 / 100 = 20 long. Without
  // a page it has a fixed length.
  int thumb = s.page ? int(std::max<long long>(8, track * (long long)s.page / std::max(range, 1LL))) : kScrollBarSize;
  l.thumbLength = std::min(thumb, track);
  long long span = (long long)MaxPosition(s) - s.min;
  // Continuing that example, position 45 of 0 to 90 puts the thumb (200 - 20) * 45 / 90 = 90 past
  // the track's start. A span of 0 keeps it at the start and avoids dividing by zero.
  l.thumbStart = l.trackStart + (span > 0 ? int((track - l.thumbLength) * ((long long)s.pos - s.min) / span) : 0);
  return l;
}

void SetBarShown(Window& w, int bar, bool shown) {
  DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  // Nothing is invalidated or sent unless the style really changes, so a WM_SIZE handler that sets
  // the same bar state again does not recurse.
  if (((w.style & flag) != 0) == shown) return;
  RECT before = ClientRectInWindow(w);
  if (shown) w.style |= flag;
  else w.style &= ~flag;
  RECT after = ClientRectInWindow(w);
  HWND handle = w.handle;
  if (w.visible) {
    InvalidateClient(w, Region(RECT{0, 0, after.right - after.left, after.bottom - after.top}), true, true);
    EraseNow(handle);
    // Erasing sends WM_ERASEBKGND, whose handler may destroy the window.
    if (!FindWindow(handle)) return;
  }
  if (before.right - before.left != after.right - after.left || before.bottom - before.top != after.bottom - after.top)
    Send(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(after.right - after.left, after.bottom - after.top));
}

}  // namespace

// Works in window coordinates. A false result can still have written `rect`, when the frame is too
// small to hold the bar.
bool ScrollBarRect(const Window& w, int bar, RECT& rect) {
  Insets in = NonClientInsets(w);
  int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  if (bar == SB_VERT && in.vertical)
    rect = RECT{width - in.border - kScrollBarSize, in.top, width - in.border, height - in.bottom};
  else if (bar == SB_HORZ && in.horizontal)
    rect = RECT{in.left, height - in.border - kScrollBarSize, width - in.right, height - in.border};
  else
    return false;
  return rect.right > rect.left && rect.bottom > rect.top;
}

// `dc` must have its origin at the window's corner, not the client's, as the one DrawNonClient
// opens does.
void DrawScrollBars(Window& w, HDC dc) {
  auto fill = [&](RECT r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  };
  for (int bar : {SB_VERT, SB_HORZ}) {
    RECT r;
    if (!ScrollBarRect(w, bar, r)) continue;
    Layout l = LayoutOf(w, bar);
    // The whole strip is filled first; the arrow boxes and the thumb then go over it, and what
    // stays uncovered is the track.
    fill(r, RGB(230, 230, 230));
    bool vertical = bar == SB_VERT;
    auto along = [&](int from, int to) {
      return vertical ? RECT{r.left, from, r.right, to} : RECT{from, r.top, to, r.bottom};
    };
    fill(along(l.start, l.trackStart), RGB(190, 190, 190));
    fill(along(l.trackEnd, l.end), RGB(190, 190, 190));
    fill(along(l.thumbStart, l.thumbStart + l.thumbLength), RGB(150, 150, 150));
  }
  Insets in = NonClientInsets(w);
  // The corner where both bars meet belongs to neither rectangle, so it is filled separately.
  if (in.vertical && in.horizontal) {
    int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    fill(RECT{width - in.right, height - in.bottom, width - in.border, height - in.border}, RGB(210, 210, 210));
  }
}

// `p` is in window coordinates. The tests run from the start of the bar to its end, each relying
// on the earlier ones having failed.
ScrollHit HitScrollBar(const Window& w, int bar, POINT p) {
  RECT r;
  if (!ScrollBarRect(w, bar, r) || !PtInRect(&r, p)) return ScrollHit::none;
  Layout l = LayoutOf(w, bar);
  int along = bar == SB_VERT ? p.y : p.x;
  if (along < l.trackStart) return ScrollHit::lineUp;
  if (along >= l.trackEnd) return ScrollHit::lineDown;
  if (along < l.thumbStart) return ScrollHit::pageUp;
  if (along < l.thumbStart + l.thumbLength) return ScrollHit::thumb;
  return ScrollHit::pageDown;
}

int ThumbStart(const Window& w, int bar) { return LayoutOf(w, bar).thumbStart; }

// The position whose thumb starts where the pointer, less the offset at
// which the thumb was grabbed, now is.
int ScrollPositionAt(const Window& w, int bar, POINT p, int grabOffset) {
  Layout l = LayoutOf(w, bar);
  const ScrollBar& s = BarOf(w, bar);
  int room = (l.trackEnd - l.trackStart) - l.thumbLength;
  // A thumb that fills its track cannot move, and the division below needs a positive room.
  if (room <= 0) return s.pos;
  long long span = (long long)MaxPosition(s) - s.min;
  int along = (bar == SB_VERT ? p.y : p.x) - grabOffset - l.trackStart;
  // Reverses the thumb placement in LayoutOf; adding half the room rounds to the nearest position.
  // With room 180, span 90 and min 0, a thumb 91 along gives (8190 + 90) / 180 = 46.
  long long position = s.min + (along * span + room / 2) / room;
  return int(std::clamp<long long>(position, s.min, MaxPosition(s)));
}

}  // namespace vorlix

using namespace vorlix;

// Fields left out of the mask keep their values, but page and position are fitted to the range on
// each call. Returns the position that results.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) {
  WindowRef w = FindWindow(window);
  ScrollBar* s = w ? BarOf(*w, bar) : nullptr;
  if (!s || !info) return 0;
  if (info->fMask & SIF_RANGE) s->min = info->nMin, s->max = info->nMax;
  if (info->fMask & SIF_PAGE) s->page = info->nPage;
  if (info->fMask & SIF_POS) s->pos = info->nPos;
  // The page is cut to the range's length before the position is clamped, because MaxPosition
  // depends on it.
  if (s->max >= s->min) s->page = UINT(std::min<long long>(s->page, (long long)s->max - s->min + 1));
  s->pos = std::clamp(s->pos, s->min, MaxPosition(*s));
  s->trackPos = s->pos;
  // For range 0 to 99, a page of 99 still leaves one step to scroll and shows the bar; a page of
  // 100 hides it.
  bool needed = s->max > s->min && (long long)s->page <= (long long)s->max - s->min;
  if (!(info->fMask & SIF_DISABLENOSCROLL)) SetBarShown(*w, bar, needed);
  // Read after SetBarShown, whose WM_SIZE handler may itself have moved the bar or destroyed the
  // window; `w` keeps the record readable either way.
  int position = s->pos;
  if (redraw && FindWindow(window)) {
    DrawNonClient(*w);
    PresentAll();
  }
  return position;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
  WindowRef w = FindWindow(window);
  ScrollBar* s = w ? BarOf(*w, bar) : nullptr;
  if (!s || !info) return FALSE;
  if (info->fMask & SIF_RANGE) info->nMin = s->min, info->nMax = s->max;
  if (info->fMask & SIF_PAGE) info->nPage = s->page;
  if (info->fMask & SIF_POS) info->nPos = s->pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->trackPos;
  return TRUE;
}

// Goes through SetScrollInfo, so the position is clamped and the bar may be shown or hidden to
// suit its range. Returns the position from before the call.
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  WindowRef w = FindWindow(window);
  ScrollBar* s = w ? BarOf(*w, bar) : nullptr;
  if (!s) return 0;
  int previous = s->pos;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(window, bar, &info, redraw);
  return previous;
}

int GetScrollPos(HWND window, int bar) {
  WindowRef w = FindWindow(window);
  ScrollBar* s = w ? BarOf(*w, bar) : nullptr;
  return s ? s->pos : 0;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  WindowRef w = FindWindow(window);
  if (!w) return FALSE;
  if (bar == SB_VERT || bar == SB_BOTH) SetBarShown(*w, SB_VERT, show != FALSE);
  if (bar == SB_HORZ || bar == SB_BOTH) SetBarShown(*w, SB_HORZ, show != FALSE);
  // The handlers run by SetBarShown may have destroyed the window, so it is looked up again before
  // its frame is drawn.
  if (FindWindow(window)) DrawNonClient(*w);
  return TRUE;
}
