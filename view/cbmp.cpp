// The view object and its window: the "CBmp" class, registered once per
// process, creation, the window procedure's message table, and binding and
// releasing the object at WM_CREATE and WM_DESTROY. The object lives in the
// window's user-data slot; a message that finds no object there (before
// WM_CREATE, after WM_DESTROY, or when the object could not be allocated)
// gets default processing only, so such a view shows nothing.
#include "view/cbmp.h"

#include <cstdlib>
#include <new>

#include "display/device_bitmap.h"
#include "view/layout.h"
#include "view/mouse.h"
#include "view/paint.h"
#include "view/scale_job.h"
#include "view/scroll.h"
#include "windowsx.h"

namespace {

const char kClassName[] = "CBmp";

LRESULT CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterViewClass(HINSTANCE instance) {
  WNDCLASSA known{};
  if (GetClassInfoA(instance, kClassName, &known)) return;
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ViewWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;  // the view paints its own background
  wc.lpszClassName = kClassName;
  if (!RegisterClassA(&wc)) MessageBoxA(nullptr, "RegisterClass() failed", "Error", MB_OK);
}

void EmptyScrollBar(HWND window, int bar, BOOL redraw) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  SetScrollInfo(window, bar, &info, redraw);
}

void OnCreate(HWND window, LPARAM lParam) {
  const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  CBmp* view = static_cast<CBmp*>(create->lpCreateParams);
  if (!view) return;  // no memory for the object: the window shows nothing
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
  view->hwnd = window;
  view->zoomX = view->zoomY = 100;
  view->zoomXf = view->zoomYf = 100.0;
  view->fitMode = FitWindow;
  view->scrollX = view->scrollY = 0;
  DisplayMapInit(window, &view->displayMap);
  view->displayMap.displayWidth = view->displayMap.displayHeight = 0;
}

// Stops the cursor hiding and gives back a cursor the view hid.
void StopCursorHiding(CBmp* view) {
  if (view->hideTimerOn) KillTimer(view->hwnd, VIEW_HIDE_TIMER);
  view->hideTimerOn = 0;
  if (view->cursorHidden) ShowCursor(TRUE);
  view->cursorHidden = 0;
}

void OnDestroy(CBmp* view) {
  SetWindowLongPtrA(view->hwnd, GWLP_USERDATA, 0);
  StopCursorHiding(view);
  ViewMotionStop(view);
  CancelScaleJob(view);
  DisplayMapFree(&view->displayMap);
  if (view->state & VIEW_OWNS_BITMAP) ViewReleasePicture(view->bitmap);
  view->bitmap = nullptr;
  if (view->smoothed.pixels) BitmapFree(&view->smoothed);
  ViewDeleteFrame(view->frame);
  view->frame = nullptr;
  view->hwnd = nullptr;  // the window is on its way out already
  delete view;
}

bool IsMouseMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: return true;
    default: return false;
  }
}

LRESULT CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    OnCreate(window, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  CBmp* view = CBmpFromWindow(window);
  if (!view) return DefWindowProcA(window, message, wParam, lParam);
  if (IsMouseMessage(message)) {
    ViewMouse(view, message, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    return DefWindowProcA(window, message, wParam, lParam);
  }
  switch (message) {
    case WM_DESTROY: OnDestroy(view); break;
    case WM_SIZE: ViewOnSize(view, LOWORD(lParam)); break;
    case WM_PAINT:
      // Not passed on: default processing would validate the update region
      // that a running transition leaves pending on purpose.
      ViewPaint(view);
      return 0;
    case WM_ERASEBKGND:
      if (!view->eraseOnce) break;
      view->eraseOnce = 0;
      return ViewEraseBackground(view, reinterpret_cast<HDC>(wParam));
    case WM_GETDLGCODE: return ViewDialogCode(view, lParam);
    case WM_TIMER:
      if (wParam == VIEW_HIDE_TIMER) ViewHideTimer(view);
      if (wParam == VIEW_MOTION_TIMER) ViewMotionStep(view);
      if (wParam == VIEW_HINT_TIMER) {
        KillTimer(window, VIEW_HINT_TIMER);  // one-shot
        CBmpSetHint(window, nullptr, 0);
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (view->bitmap) ViewScroll(view, message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam), HIWORD(wParam));
      break;
    case WM_VIEW_SCALE_DONE: OnScaleDone(view); break;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

CBmp::CBmp() {
  gdiModule = LoadLibraryA("gdi32.dll");
  if (gdiModule) setLayoutProc = reinterpret_cast<SetLayoutProc>(reinterpret_cast<void*>(GetProcAddress(gdiModule, "SetLayout")));
}

CBmp::~CBmp() {
  if (gdiModule) FreeLibrary(gdiModule);
  if (hwnd) DestroyWindow(hwnd);
}

CBmp* CBmpFromWindow(HWND view) {
  if (!view) return nullptr;
  return reinterpret_cast<CBmp*>(GetWindowLongPtrA(view, GWLP_USERDATA));
}

void ViewReleasePicture(Bitmap* picture) {
  if (!picture) return;
  BitmapFree(picture);
  std::free(picture);
}

void ViewDeleteFrame(DisplayBitmap* frame) {
  if (!frame) return;
  if (frame->handle) DeleteObject(frame->handle);
  std::free(frame);
}

HWND CBmpCreate(HINSTANCE instance, HWND parent, DWORD style, COLORREF background, Bitmap* initial) {
  RegisterViewClass(instance);
  CBmp* view = new (std::nothrow) CBmp;
  HWND window = CreateWindowExA(0, kClassName, "view", style | WS_CHILD | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, 0,
                                0, 256, 256, parent, nullptr, instance, view);
  if (!window) {
    // Creation fails before WM_CREATE (no class): the object was never bound.
    delete view;
    return nullptr;
  }
  EmptyScrollBar(window, SB_HORZ, FALSE);
  EmptyScrollBar(window, SB_VERT, TRUE);
  CBmpSetBackground(window, background);
  if (initial) CBmpSetBitmap(window, initial, 0, 0);
  return window;
}
