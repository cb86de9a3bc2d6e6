// The frame path of the view. The new frame is centred in the client area
// (a negative offset is a margin, a positive one cuts a frame larger than the
// view equally on both sides) and its size becomes the display size, which
// the next change of picture takes as the old frame's size. When a frame is
// already on screen and the view has effects, the change is animated by the
// transition engine; otherwise the new frame is installed at once, so the
// first picture of a show appears without a transition.
//
// A picture handed over while the view's transition runs (by a handler its
// steps dispatched) is refused, as the engine refuses a second transition:
// the frame on screen, its place and its size stay what the running
// transition started from and ends with.
//
// A picture that moves (view/motion.h) gets its frame drawn at the motion's
// start, so the transition into it ends where the motion begins; the motion
// starts once the frame is installed.
//
// A view may hold a direct picture beside its frame. The display size then
// names the frame, not the display map's tables; that is safe because
// painting draws the frame whenever there is one, and the direct picture
// reaches the screen again only through CBmpSetBitmap, which clears the
// display size and lays the picture out anew.
#include "transition/show_frame.h"

#include "display/frame.h"
#include "transition/run_transition.h"
#include "view/layout.h"
#include "view/motion.h"

namespace {

void Centre(CBmp* view, const DisplayBitmap* frame) {
  RECT client{};
  GetClientRect(view->hwnd, &client);
  view->scrollX = FrameCentreOffset(frame->width, client.right - client.left);
  view->scrollY = FrameCentreOffset(frame->height, client.bottom - client.top);
  view->displayMap.displayWidth = frame->width;
  view->displayMap.displayHeight = frame->height;
}

int Animate(CBmp* view, DisplayBitmap* next, int32_t oldWidth, int32_t oldHeight, int32_t oldScrollX,
            int32_t oldScrollY) {
  const HWND window = view->hwnd;
  const int result = RunTransition(view, next, -view->scrollX, -view->scrollY, next->width, next->height,
                                   -oldScrollX, -oldScrollY, oldWidth, oldHeight);
  if (CBmpFromWindow(window) != view) return result;  // the view was destroyed meanwhile
  Centre(view, next);  // in the client area as it is now, after whatever the steps dispatched
  InvalidateRect(window, nullptr, TRUE);
  ViewMotionStart(view);
  return result;
}

}  // namespace

int ShowFrame(CBmp* view, Bitmap* picture, int owned, FramePrepared* prepared) {
  if (view->inTransition) {
    FramePreparedRelease(prepared);
    if (picture && owned) ViewReleasePicture(picture);
    return TRANSITION_REFUSED;
  }
  const int32_t oldWidth = view->displayMap.displayWidth;
  const int32_t oldHeight = view->displayMap.displayHeight;
  const int32_t oldScrollX = view->scrollX;
  const int32_t oldScrollY = view->scrollY;
  DisplayBitmap* next = nullptr;
  // The picture on screen stops moving where it stands; a transition starts from there.
  ViewMotionStop(view);
  if (picture) {
    FrameView facts{view->hwnd, view->fitMode == FitWindow, view->frameMode, view->gamma};
    ViewAvailableArea(view, &facts.areaWidth, &facts.areaHeight);
    // A picture that moves is kept until its motion has what it needs.
    const bool moves = ViewMotionWanted(view);
    next = FrameBuild(&facts, picture, moves ? 0 : owned, prepared);
    if (moves) {
      ViewMotionPrepare(view, next, picture);
      if (owned) ViewReleasePicture(picture);
    }
    if (next) Centre(view, next);
  } else {
    FramePreparedRelease(prepared);
  }
  view->motion.nextKind = 0;
  // An empty effect set would never find an effect to run.
  if (view->frame && next && view->effects) return Animate(view, next, oldWidth, oldHeight, oldScrollX, oldScrollY);
  ViewDeleteFrame(view->frame);
  view->frame = next;
  InvalidateRect(view->hwnd, nullptr, TRUE);
  ViewMotionStart(view);
  return 0;
}
