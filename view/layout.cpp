// Layout and zoom of the view's direct picture, and the scroll bars that go
// with it. Products of sizes are formed in 64 bits and the display sides
// bounded by VIEW_MAX_SIDE, so that very large pictures or zooms never
// overflow the 32-bit fields; quotients truncate toward zero throughout.
#include "view/layout.h"

#include <algorithm>

#include "view/scale_job.h"

namespace {

// A side is at least one pixel: a very long picture fitted to the view
// shows as a line, never as nothing, as its frame does.
int32_t ClampSide(int64_t side) {
  return static_cast<int32_t>(std::clamp<int64_t>(side, 1, VIEW_MAX_SIDE));
}

int32_t ClampInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The size a picture takes when fitted into an area with its proportions.
void FitInto(const LayoutInput& in, LayoutResult& r) {
  const int64_t w = in.pictureWidth, h = in.pictureHeight;
  int64_t height = in.areaHeight;
  int64_t width = height * w / h;
  if (width > in.areaWidth) {
    width = in.areaWidth;
    height = width * h / w;
  }
  r.width = ClampSide(width);
  r.height = ClampSide(height);
  r.scrollX = -((in.areaWidth - r.width) / 2);
  r.scrollY = -((in.areaHeight - r.height) / 2);
  r.zoomChanged = true;
  r.zoomX = ClampInt(int64_t{r.width} * 100 / w);
  r.zoomY = ClampInt(int64_t{r.height} * 100 / h);
  r.zoomXf = (r.width * 100.0) / static_cast<double>(w);
  r.zoomYf = (r.height * 100.0) / static_cast<double>(h);
}

// The display size of the modes that may need scroll bars.
void SizeUnfitted(const LayoutInput& in, LayoutResult& r) {
  const int64_t w = in.pictureWidth, h = in.pictureHeight;
  int64_t width = w, height = h;
  switch (in.fitMode) {
    case FitLarger:
      r.zoomChanged = true;
      r.zoomX = r.zoomY = 100;
      r.zoomXf = r.zoomYf = 100.0;
      break;
    case FitWidth:
      width = in.areaWidth;
      height = h * width / w;
      if (height > in.areaHeight) {
        width = int64_t{in.areaWidth} - in.vScrollWidth;
        height = h * width / w;
      }
      break;
    case FitHeight:
      height = in.areaHeight;
      width = w * height / h;
      if (width > in.areaWidth) {
        height = int64_t{in.areaHeight} - in.hScrollHeight;
        width = w * height / h;
      }
      break;
    default:
      if (in.zoomX != 100) {
        width = int64_t{in.zoomX} * w / 100;
        height = h * in.zoomY / 100;
      }
      break;
  }
  r.width = ClampSide(width);
  r.height = ClampSide(height);
}

// One axis of the scroll bars: a centring margin when the image fits, else
// the offset clamped into the new range.
void PlaceAxis(int32_t side, int32_t visible, int32_t& scroll, int32_t& maxScroll, ViewScrollBar& bar) {
  if (visible >= side) {
    scroll = (side - visible) / 2;
    maxScroll = 0;
    bar = ViewScrollBar{0, 0, 0};
    return;
  }
  maxScroll = side - visible;
  scroll = std::clamp(scroll, 0, maxScroll);
  bar = ViewScrollBar{side, visible, scroll};
}

void PlaceWithScrollBars(const LayoutInput& in, LayoutResult& r) {
  int32_t right = in.areaWidth, bottom = in.areaHeight;
  const bool horizontal = r.width > right;
  if (horizontal) bottom -= in.hScrollHeight;
  if (r.height > bottom) right -= in.vScrollWidth;
  if (!horizontal && r.width > right) bottom -= in.hScrollHeight;
  r.scrollX = in.scrollX;
  r.scrollY = in.scrollY;
  PlaceAxis(r.width, right, r.scrollX, r.maxScrollX, r.horizontal);
  PlaceAxis(r.height, bottom, r.scrollY, r.maxScrollY, r.vertical);
}

void SetBar(HWND window, int bar, const ViewScrollBar& state) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = state.max;
  info.nPage = static_cast<UINT>(state.page);
  info.nPos = state.pos;
  SetScrollInfo(window, bar, &info, TRUE);
}

void EmptyBars(HWND window) {
  SetBar(window, SB_HORZ, ViewScrollBar{0, 0, 0});
  SetBar(window, SB_VERT, ViewScrollBar{0, 0, 0});
}

bool SizeDiffers(const CBmp* view, const LayoutResult& r) {
  return r.width != view->displayMap.displayWidth || r.height != view->displayMap.displayHeight;
}

void Rebuild(CBmp* view, int32_t width, int32_t height, uint32_t buildFlags) {
  const Bitmap* picture = PictureForSize(view, width, height);
  DisplayMapPrepare(view->hwnd, &view->displayMap, picture, width, height, buildFlags);
}

void ApplyZoom(CBmp* view, const LayoutResult& r) {
  if (!r.zoomChanged) return;
  view->zoomX = r.zoomX;
  view->zoomY = r.zoomY;
  view->zoomXf = r.zoomXf;
  view->zoomYf = r.zoomYf;
}

LayoutInput InputFor(const CBmp* view) {
  LayoutInput in{};
  in.fitMode = view->fitMode;
  in.pictureWidth = view->bitmap->width;
  in.pictureHeight = view->bitmap->height;
  in.vScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  in.hScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  ViewAvailableArea(view, &in.areaWidth, &in.areaHeight);
  in.zoomX = view->zoomX;
  in.zoomY = view->zoomY;
  in.scrollX = view->scrollX;
  in.scrollY = view->scrollY;
  return in;
}

}  // namespace

void ViewAvailableArea(const CBmp* view, int32_t* width, int32_t* height) {
  RECT client{};
  GetClientRect(view->hwnd, &client);
  const LONG style = GetWindowLongA(view->hwnd, GWL_STYLE);
  *width = client.right - client.left + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  *height = client.bottom - client.top + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
}

LayoutResult LayoutCompute(const LayoutInput& in) {
  LayoutResult r{};
  if (in.pictureWidth <= 0 || in.pictureHeight <= 0) return r;  // nothing to scale
  const bool larger = in.pictureWidth > in.areaWidth || in.pictureHeight > in.areaHeight;
  if (in.fitMode == FitWindow || (in.fitMode == FitLarger && larger)) {
    r.fitted = true;
    FitInto(in, r);
    return r;
  }
  SizeUnfitted(in, r);
  PlaceWithScrollBars(in, r);
  return r;
}

void ViewLayout(CBmp* view, int force, uint32_t buildFlags) {
  if (!view->bitmap) {
    EmptyBars(view->hwnd);
    return;
  }
  if (!view->bitmap->pixels || view->bitmap->width <= 0 || view->bitmap->height <= 0) {
    // A record without pixels has nothing to map: show nothing rather than
    // prepare tables into missing memory.
    EmptyBars(view->hwnd);
    view->displayMap.displayWidth = view->displayMap.displayHeight = 0;
    return;
  }
  const LayoutResult r = LayoutCompute(InputFor(view));
  if (r.fitted) {
    EmptyBars(view->hwnd);
    if (SizeDiffers(view, r) || force) Rebuild(view, r.width, r.height, buildFlags);
    view->scrollX = r.scrollX;
    view->scrollY = r.scrollY;
    ApplyZoom(view, r);
    view->maxScrollX = view->maxScrollY = 0;
    return;
  }
  ApplyZoom(view, r);
  if (SizeDiffers(view, r) || force) Rebuild(view, r.width, r.height, buildFlags);
  view->scrollX = r.scrollX;
  view->scrollY = r.scrollY;
  view->maxScrollX = r.maxScrollX;
  view->maxScrollY = r.maxScrollY;
  SetBar(view->hwnd, SB_HORZ, r.horizontal);
  SetBar(view->hwnd, SB_VERT, r.vertical);
}

void ViewOnSize(CBmp* view, int clientWidth) {
  if (!view->bitmap) return;  // a frame keeps its placement until the next picture
  const uint32_t saved = view->options;
  if (clientWidth != GetSystemMetrics(SM_CXSCREEN)) view->options |= VIEW_RESIZING;
  ViewLayout(view, 0, MAP_BUILD_PALETTE);
  view->options = saved;
}
