// The frame path of the view. The new frame is centred in the client area
// (a negative offset is a margin, a positive one cuts a frame larger than the
// view equally on both sides) and its size becomes the display size, which
// the next change of picture takes as the old frame's size. The change is
// shown at once; the animated change from the old frame builds on this.
//
// A view may hold a direct picture beside its frame. The display size then
// names the frame, not the display map's tables; that is safe because
// painting draws the frame whenever there is one, and the direct picture
// reaches the screen again only through CBmpSetBitmap, which clears the
// display size and lays the picture out anew.
#include "transition/show_frame.h"

#include "display/frame.h"
#include "view/layout.h"

int ShowFrame(CBmp* view, Bitmap* picture, int owned) {
  DisplayBitmap* next = nullptr;
  if (picture) {
    const FrameView facts{view->hwnd, view->fitMode == FitWindow, view->frameMode, view->gamma};
    next = FrameBuild(&facts, picture, owned);
    if (next) {
      RECT client{};
      GetClientRect(view->hwnd, &client);
      view->scrollX = FrameCentreOffset(next->width, client.right - client.left);
      view->scrollY = FrameCentreOffset(next->height, client.bottom - client.top);
      view->displayMap.displayWidth = next->width;
      view->displayMap.displayHeight = next->height;
    }
  }
  ViewDeleteFrame(view->frame);
  view->frame = next;
  InvalidateRect(view->hwnd, nullptr, TRUE);
  return 0;
}
