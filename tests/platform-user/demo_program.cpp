// A small program on the platform, as a player would be: one full-screen
// window whose title counts pictures (Right), a message box on 'i', the
// screen saver off while it runs, the cursor hidden after two seconds
// without movement, Escape or a double click to end with exit code 1.
// The script tests run it on the virtual screen from outside.
#include <cstdio>

#include "message_loop_end.h"
#include "place_facts.h"
#include "windows.h"

namespace {

int g_picture = 1;
BOOL g_savedScreenSaver = TRUE;
// ShowCursor counts its calls, so this flag keeps hides and shows in pairs.
bool g_cursorHidden = false;
constexpr UINT_PTR kHideTimer = 1000;

void SetTitle(HWND window) {
  char title[32];
  snprintf(title, sizeof title, "Picture %d", g_picture);
  SetWindowTextA(window, title);
}

void Paint(HWND window) {
  static const COLORREF colours[] = {RGB(200, 30, 30), RGB(30, 200, 30), RGB(30, 30, 200)};
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // Picture 1 is green, 2 is blue and 3 is red, as 3 % 3 is 0.
  HBRUSH brush = CreateSolidBrush(colours[g_picture % 3]);
  RECT client;
  GetClientRect(window, &client);
  // Only the left half is filled; the right keeps the class background.
  client.right /= 2;
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  EndPaint(window, &ps);
}

LRESULT CALLBACK DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The old setting is read before it is changed, so that WM_DESTROY can put it back.
      SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &g_savedScreenSaver, 0);
      SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE);
      SetTimer(window, kHideTimer, 2000, nullptr);
      return 0;
    case WM_TIMER:
      // Win32 timers repeat, so it is stopped after firing once.
      KillTimer(window, kHideTimer);
      if (!g_cursorHidden) ShowCursor(FALSE), g_cursorHidden = true;
      return 0;
    case WM_MOUSEMOVE:
      if (g_cursorHidden) ShowCursor(TRUE), g_cursorHidden = false;
      // Setting a timer with the same id replaces it, so each movement starts the two seconds
      // anew.
      SetTimer(window, kHideTimer, 2000, nullptr);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_RIGHT) {
        ++g_picture;
        SetTitle(window);
        InvalidateRect(window, nullptr, TRUE);
      } else if (wParam == VK_ESCAPE) {
        DestroyWindow(window);
      }
      return 0;
    case WM_CHAR:
      // The box runs its own message loop, so this window can still get timer and paint messages
      // before the call returns.
      if (wParam == 'i') MessageBoxA(window, "caption on", "Demo", MB_OK);
      return 0;
    case WM_LBUTTONDBLCLK:
      // WM_CLOSE goes to DefWindowProcA, which destroys the window, so this ends through
      // WM_DESTROY as Escape does.
      PostMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_DESTROY:
      SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, g_savedScreenSaver, nullptr, SPIF_UPDATEINIFILE);
      if (g_cursorHidden) ShowCursor(TRUE);
      PostQuitMessage(1);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int main() {
  if (!PlaceOpenScreen()) return 2;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  // Without this style no WM_LBUTTONDBLCLK would be sent.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DemoProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = CreateSolidBrush(RGB(10, 10, 10));
  wc.lpszClassName = "DemoClass";
  if (!RegisterClassA(&wc)) return 1;
  HWND window = CreateWindowExA(0, "DemoClass", "Picture 1", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  MSG msg;
  BOOL got;
  // GetMessageA gives 0 for WM_QUIT and -1 on an error; a test for non-zero would keep looping on
  // the error.
  while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  DeleteObject(wc.hbrBackground);
  return MessageLoopExitCode(got, msg);
}
