// Scrolling on both axes. Scrolling first paints the image over the caption,
// then shifts the window contents, and finally paints the caption back at its
// fixed place, so that the caption is never dragged along with the image.
#include "view/scroll.h"

#include <algorithm>

#include "view/caption.h"

// Returns an offset within 0..maxScroll, or -1 for a request that moves nothing, such as
// SB_ENDSCROLL. Paging up by 100 from offset 30 gives -70, which is clamped to 0.
int32_t ScrollTarget(int request, int32_t offset, int32_t page, int32_t lineStep, int32_t thumb, int32_t maxScroll) {
  if (page == 0) page = 10;
  // 64 bits keep offset plus step from overflowing before the clamp.
  int64_t target;
  switch (request) {
    case SB_LINEUP: target = int64_t{offset} - lineStep; break;
    case SB_LINEDOWN: target = int64_t{offset} + lineStep; break;
    case SB_PAGEUP: target = int64_t{offset} - page; break;
    case SB_PAGEDOWN: target = int64_t{offset} + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = thumb; break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = maxScroll; break;
    default: return -1;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(target, 0, maxScroll));
}

// The hide flag only has to last through UpdateWindow, which paints at once; ViewPaint sees it and
// leaves the caption out. A flag that was already set on entry stays set.
void RepaintCaptionArea(CBmp* view, bool hide) {
  if (view->captionText.empty() || !view->captionStyle) return;
  HDC dc = GetDC(view->hwnd);
  RECT area;
  CaptionBounds(dc, &area, view->captionText.c_str(), view->captionFont, view->captionStyle);
  const bool wasHidden = view->state & VIEW_HIDE_CAPTION;
  if (hide) view->state |= VIEW_HIDE_CAPTION;
  InvalidateRect(view->hwnd, &area, FALSE);
  UpdateWindow(view->hwnd);
  if (!wasHidden) view->state &= ~VIEW_HIDE_CAPTION;
  ReleaseDC(view->hwnd, dc);
}

void ViewScroll(CBmp* view, int bar, int request, int thumb) {
  const bool vertical = bar == SB_VERT;
  // A reference, so the assignment further down updates the view's own offset.
  int32_t& offset = vertical ? view->scrollY : view->scrollX;
  const int32_t maxScroll = vertical ? view->maxScrollY : view->maxScrollX;
  if (maxScroll == 0) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_PAGE;
  GetScrollInfo(view->hwnd, bar, &info);
  const int32_t target =
      ScrollTarget(request, offset, static_cast<int32_t>(info.nPage), view->lineStep, thumb, maxScroll);
  if (target < 0 || target == offset) return;
  // Must come before the offset changes and the pixels move: it paints picture over the caption at
  // the old offset, which ScrollWindow then shifts along with the rest.
  RepaintCaptionArea(view, true);
  SCROLLINFO position{};
  position.cbSize = sizeof position;
  position.fMask = SIF_POS;
  position.nPos = target;
  SetScrollInfo(view->hwnd, bar, &position, TRUE);
  // Going from 100 to 120 gives -20, moving the contents up or left.
  const int shift = offset - target;
  ScrollWindow(view->hwnd, vertical ? 0 : shift, vertical ? shift : 0, nullptr, nullptr);
  // Set before the repaint below, so that the caption area and the strip ScrollWindow uncovered
  // are painted at the new offset.
  offset = target;
  RepaintCaptionArea(view, false);
}

// A nonzero answer from the owner claims the examined key for the view; otherwise 0 leaves it to
// the dialog's own key handling.
LRESULT ViewDialogCode(CBmp* view, LPARAM examined) {
  if (!examined) return 0;
  CBmpNotify n{};
  n.code = CBMP_DIALOG_CODE;
  n.view = view->hwnd;
  n.userData = view->notifyData;
  n.message = *reinterpret_cast<const MSG*>(examined);
  if (view->notify && view->notify(&n)) return DLGC_WANTALLKEYS;
  return 0;
}
