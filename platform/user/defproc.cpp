// Default processing of the messages a window leaves alone: closing
// destroys, Alt+F4 and the system Close become WM_CLOSE, the background is
// erased with the class brush, painting validates, and a child's unhandled
// wheel goes up to its parent.
#include <cstring>

#include "user/window_manager.h"

using namespace vorlix;

namespace {

// Class brushes below this are system colour numbers plus one, which this
// platform does not keep; such a background is left to the window.
constexpr uintptr_t kFirstRealBrush = 0x100;

LRESULT EraseBackground(HWND window, HDC dc) {
  WindowRef w = FindWindow(window);
  HBRUSH brush = w ? w->windowClass->info.hbrBackground : nullptr;
  if (!w || !dc || reinterpret_cast<uintptr_t>(brush) < kFirstRealBrush) return 0;
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, brush);
  return 1;
}

}  // namespace

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) Send(TopLevelOf(window), WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (1 << 29))) Send(TopLevelOf(window), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_ERASEBKGND:
      return EraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(window, &paint)) EndPaint(window, &paint);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      WindowRef w = FindWindow(window);
      if (w && (w->style & WS_CHILD) && FindWindow(w->parent)) return Send(w->parent, message, wParam, lParam);
      return 0;
    }
    case WM_SETTEXT: {
      WindowRef w = FindWindow(window);
      if (!w) return FALSE;
      SetTitleDirect(*w, reinterpret_cast<const char*>(lParam));
      return TRUE;
    }
    case WM_GETTEXT:
      return GetWindowTextA(window, reinterpret_cast<LPSTR>(lParam), int(wParam));
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    default:
      return 0;
  }
}

// Neither dialogs nor MDI frames exist here; their windows get the same
// default processing as any other.
LRESULT DefDlgProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT DefMDIChildProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}
