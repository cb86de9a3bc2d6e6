// The view's public operations. Each finds the object through the window
// and does nothing when the window has none.
#include "display/device_bitmap.h"
#include "display/frame.h"
#include "view/cbmp.h"
#include "view/layout.h"
#include "view/motion.h"
#include "view/scale_job.h"
#include "transition/run_transition.h"
#include "transition/show_frame.h"

namespace {

// Only the displayed image changes when a picture of the same size replaces
// another: repaint its rectangle without erasing, so nothing flickers.
void InvalidateAfterReplace(CBmp* view, const Bitmap* picture, int32_t oldWidth, int32_t oldHeight) {
  if (picture && picture->width == oldWidth && picture->height == oldHeight) {
    const RECT image{-view->scrollX, -view->scrollY, -view->scrollX + view->displayMap.displayWidth,
                     -view->scrollY + view->displayMap.displayHeight};
    InvalidateRect(view->hwnd, &image, FALSE);
    return;
  }
  InvalidateRect(view->hwnd, nullptr, TRUE);
}

}  // namespace

void CBmpSetBitmap(HWND window, Bitmap* picture, int owns, int resetScroll, FramePrepared* prepared) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) {
    FramePreparedRelease(prepared);
    return;
  }
  // The frame path is refused while a transition runs (transition/show_frame.h):
  // the frame, its place and size, and any motion stay as they are.
  if (view->inTransition && (view->frameMode || (picture && ViewMotionWanted(view)))) {
    FramePreparedRelease(prepared);
    if (picture && owns) ViewReleasePicture(picture);
    return;
  }
  ViewMotionStop(view);
  // A picture that moves takes the frame path, whose frame the motion
  // redraws; a still one after it goes the direct way again, as before.
  const bool moves = picture && ViewMotionWanted(view);
  if (view->motionFrame && !view->frameMode) {
    ViewDeleteFrame(view->frame);
    view->frame = nullptr;
  }
  view->motionFrame = 0;
  if (!moves) view->motion.nextKind = 0;
  CancelScaleJob(view);
  if (view->smoothed.pixels) BitmapFree(&view->smoothed);
  // Outside frame mode, clearing a view that shows only a frame keeps the
  // frame on screen: it keeps its place too (the scroll offset and display
  // size name it), so it does not jump to the corner and the next
  // transition starts from it as it is shown.
  const bool keepsFrame = !view->frameMode && view->frame && !view->bitmap && !picture;
  if (!keepsFrame) {
    view->displayMap.displayWidth = 0;
    if (resetScroll) view->scrollX = view->scrollY = 0;
  }
  const int32_t oldWidth = view->bitmap ? view->bitmap->width : 0;
  const int32_t oldHeight = view->bitmap ? view->bitmap->height : 0;
  // The same picture handed over again is kept, not released under the caller.
  if ((view->state & VIEW_OWNS_BITMAP) && view->bitmap && view->bitmap != picture) {
    ViewReleasePicture(view->bitmap);
    view->bitmap = nullptr;
  }
  view->state &= ~VIEW_OWNS_BITMAP;
  if (view->frameMode || moves) {
    // The frame replaces the direct picture; a borrowed one is not kept
    // either, since its owner may release it once it is no longer shown.
    view->bitmap = nullptr;
    ViewDeleteFrame(view->frame);
    view->frame = nullptr;
    view->motionFrame = !view->frameMode;
    ShowFrame(view, picture, owns, prepared);
    return;
  }
  FramePreparedRelease(prepared);  // only the frame path has a use for it
  view->bitmap = picture;
  if (picture && owns) view->state |= VIEW_OWNS_BITMAP;
  ViewLayout(view, 1, MAP_BUILD_PALETTE);
  InvalidateAfterReplace(view, picture, oldWidth, oldHeight);
}

int CBmpSetBitmapTransition(HWND window, Bitmap* picture, int owns, FramePrepared* prepared) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) {
    FramePreparedRelease(prepared);
    return 0;
  }
  view->motionFrame = 0;
  return ShowFrame(view, picture, owns, prepared);
}

void CBmpSetFitMode(HWND window, int fitMode) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) return;
  view->fitMode = fitMode;
  ViewLayout(view, 0, 0);
  InvalidateRect(view->hwnd, nullptr, FALSE);
}

void CBmpSetBackground(HWND window, COLORREF colour) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) return;
  view->background = colour;
  InvalidateRect(view->hwnd, nullptr, TRUE);
}

void CBmpSetNotify(HWND window, CBmpNotifyProc callback, void* userData) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) return;
  view->notify = callback;
  view->notifyData = userData;
}

void CBmpSetCaption(HWND window, const char* text, HFONT font, const CaptionStyle* style) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) return;
  view->captionText = text ? text : "";
  view->captionFont = font;
  view->captionStyle = style;
  InvalidateRect(view->hwnd, nullptr, TRUE);
}

void CBmpSetGamma(HWND window, double gamma) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) return;
  DisplayMapSetGamma(&view->displayMap, gamma);
  view->gamma = static_cast<float>(gamma);
  InvalidateRect(view->hwnd, nullptr, TRUE);
}

void CBmpSetEffects(HWND window, uint32_t effects) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) return;
  view->effects = effects;
  view->nextEffect = 0;
}

void CBmpSetNextEffect(HWND window, uint32_t effect) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) return;
  view->onceEffect = effect;
}

void CBmpSetRenderMode(HWND window, int mode, int smoothEnlarge) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) return;
  view->frameMode = 0;
  view->smoothReduce = 0;
  if (mode == CBMP_RENDER_SMOOTH_REDUCE)
    view->smoothReduce = 1;
  else
    view->frameMode = mode;
  view->smoothEnlarge = smoothEnlarge;
}

void CBmpSetMotion(HWND window, uint32_t kind, uint32_t milliseconds) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) return;
  view->motion.nextKind = kind;
  view->motion.nextMs = milliseconds;
}

void CBmpHoldMotion(HWND window, int hold) {
  CBmp* view = CBmpFromWindow(window);
  if (view) ViewMotionHold(view, hold);
}

void CBmpEndTransition(HWND window) {
  CBmp* view = CBmpFromWindow(window);
  if (!view || !view->inTransition || !view->endTransition) return;
  *view->endTransition = 1;
}

namespace {

// Repaints what the overlay covers, before and after `change`, with the
// picture and the background under it.
template <class Change>
void ChangeOverlay(CBmp* view, Change&& change) {
  HDC dc = GetDC(view->hwnd);
  const RECT before = OverlayBounds(dc, view->overlay);
  change(view->overlay);
  const RECT after = OverlayBounds(dc, view->overlay);
  ReleaseDC(view->hwnd, dc);
  if (!IsRectEmpty(&before)) InvalidateRect(view->hwnd, &before, TRUE);
  if (!IsRectEmpty(&after)) InvalidateRect(view->hwnd, &after, TRUE);
}

}  // namespace

void CBmpSetOverlayLook(HWND window, HFONT font, const CaptionStyle* style) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) return;
  ChangeOverlay(view, [&](ViewOverlay& overlay) {
    overlay.font = font;
    overlay.style = style;
  });
}

void CBmpSetPanel(HWND window, const char* text) {
  CBmp* view = CBmpFromWindow(window);
  if (!view || view->overlay.panel == (text ? text : "")) return;
  ChangeOverlay(view, [&](ViewOverlay& overlay) { overlay.panel = text ? text : ""; });
}

void CBmpSetHint(HWND window, const char* text, int milliseconds) {
  CBmp* view = CBmpFromWindow(window);
  if (!view) return;
  KillTimer(view->hwnd, VIEW_HINT_TIMER);
  if (text && *text && milliseconds > 0) SetTimer(view->hwnd, VIEW_HINT_TIMER, UINT(milliseconds), nullptr);
  if (view->overlay.hint == (text ? text : "")) return;
  ChangeOverlay(view, [&](ViewOverlay& overlay) { overlay.hint = text ? text : ""; });
}

void CBmpSetPauseMark(HWND window, int shown) {
  CBmp* view = CBmpFromWindow(window);
  if (!view || view->overlay.pauseMark == (shown ? 1 : 0)) return;
  ChangeOverlay(view, [&](ViewOverlay& overlay) { overlay.pauseMark = shown ? 1 : 0; });
}

void CBmpSetTransitionInput(HWND window, int endsTransition) {
  CBmp* view = CBmpFromWindow(window);
  if (view) view->inputEndsTransition = endsTransition ? 1 : 0;
}
