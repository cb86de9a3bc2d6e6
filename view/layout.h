// Layout and zoom: how large the picture is shown and where it sits. The fit
// mode, the picture's size and the area the view would have without scroll
// bars give a display size, a scroll offset, the scroll bars' ranges and the
// current zoom. The arithmetic is a pure function (LayoutCompute) so that it
// can be checked by tables; ViewLayout applies its result to a view.
#pragma once

#include <cstdint>

#include "view/cbmp.h"

// A display side never exceeds this many pixels. Very tall or wide pictures
// fitted to one side of the view would otherwise ask for display tables of
// hundreds of millions of entries; the scroll bars' thumb positions also stop
// being meaningful long before.
constexpr int32_t VIEW_MAX_SIDE = 1 << 20;

// One scroll bar as the layout sets it: minimum 0, maximum, page and position.
// All zero is the empty bar, which hides it.
struct ViewScrollBar {
  int32_t max;
  int32_t page;
  int32_t pos;
};

struct LayoutInput {
  int32_t fitMode;
  int32_t pictureWidth;
  int32_t pictureHeight;
  int32_t areaWidth;   // client area plus any scroll bar the window now shows
  int32_t areaHeight;
  int32_t zoomX;       // current zoom in percent, read by FitZoom
  int32_t zoomY;
  int32_t scrollX;     // current offset, kept where the new range allows
  int32_t scrollY;
  int32_t vScrollWidth;    // SM_CXVSCROLL
  int32_t hScrollHeight;   // SM_CYHSCROLL
};

struct LayoutResult {
  bool fitted;         // FitWindow, or FitLarger with a picture larger than the area
  bool zoomChanged;    // the zoom fields below replace the view's
  int32_t width;       // display size
  int32_t height;
  int32_t zoomX;
  int32_t zoomY;
  double zoomXf;
  double zoomYf;
  int32_t scrollX;
  int32_t scrollY;
  int32_t maxScrollX;
  int32_t maxScrollY;
  ViewScrollBar horizontal;
  ViewScrollBar vertical;
};

LayoutResult LayoutCompute(const LayoutInput& in);

// Centres a frame of `frameSide` pixels in a client side of `clientSide`:
// negative is a margin, positive cuts the frame equally on both sides.
inline int32_t FrameCentreOffset(int32_t frameSide, int32_t clientSide) {
  return static_cast<int32_t>((int64_t{frameSide} - clientSide) / 2);
}

// The area the view would have without scroll bars: its client area, plus
// any scroll bar it shows now. Pictures are fitted into it, frames included.
void ViewAvailableArea(const CBmp* view, int32_t* width, int32_t* height);

// Lays out the view's direct picture; with `force` the display map is
// prepared again even when the display size did not change.
void ViewLayout(CBmp* view, int force, uint32_t buildFlags);
// The view's WM_SIZE: lays out a direct picture again for the new width.
void ViewOnSize(CBmp* view, int clientWidth);
