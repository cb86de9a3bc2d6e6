// The demo's test pattern and its window procedure.
#include "pattern.h"

#include <cstdio>

namespace vorlix::demo {

namespace {

constexpr UINT_PTR kCloseTimer = 1;

// FillRect leaves out the right and bottom edges, so neighbours that share a coordinate neither
// overlap nor leave a gap.
void Fill(HDC dc, RECT r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX keeps an ampersand from turning
// into an underline.
void DrawText(HDC dc, const char* text, RECT r, COLORREF colour) {
  SetTextColor(dc, colour);
  DrawTextA(dc, text, -1, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

LRESULT CALLBACK DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint also marks the window as drawn; without it WM_PAINT would keep coming.
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      if (dc) DrawTestPattern(dc, client);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(window);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_TIMER:
      // DestroyWindow sends WM_DESTROY, whose PostQuitMessage makes GetMessageA return 0 and so
      // ends the caller's loop.
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void DrawTestPattern(HDC dc, const RECT& client) {
  const int width = client.right - client.left, height = client.bottom - client.top;
  // For a client area 480 high starting at 0, the bars end at 288 and the ramp at 360.
  const int barsBottom = client.top + height * 60 / 100, rampBottom = client.top + height * 75 / 100;
  // Each edge is multiplied before it is divided, so rounding never adds up: at width 100 the
  // edges are 0, 12, 25, 37 and so on, and the last is exactly 100.
  for (int i = 0; i < 8; ++i)
    Fill(dc, RECT{client.left + width * i / 8, client.top, client.left + width * (i + 1) / 8, barsBottom}, kBars[i]);
  for (int i = 0; i < 16; ++i) {
    // Steps of 17, from black at 0 to full white at 15.
    int level = i * 255 / 15;
    Fill(dc, RECT{client.left + width * i / 16, barsBottom, client.left + width * (i + 1) / 16, rampBottom},
         RGB(level, level, level));
  }
  RECT panel{client.left, rampBottom, client.right, client.bottom};
  Fill(dc, panel, kPanel);
  char facts[96];
  std::snprintf(facts, sizeof facts, "%d x %d, %d bits per pixel", GetDeviceCaps(dc, HORZRES),
                GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, BITSPIXEL));
  // Keeps the panel's colour behind the letters instead of a box in the background colour.
  SetBkMode(dc, TRANSPARENT);
  const int line = (panel.bottom - panel.top) / 3;
  DrawText(dc, "Vorlix \x97 platform demo", RECT{panel.left, panel.top, panel.right, panel.top + line},
           RGB(255, 255, 255));
  DrawText(dc, facts, RECT{panel.left, panel.top + line, panel.right, panel.top + 2 * line}, RGB(255, 255, 0));
  // The last line runs to the panel's bottom, taking the pixels that the division by three left
  // over.
  DrawText(dc, "Escape or a click closes", RECT{panel.left, panel.top + 2 * line, panel.right, panel.bottom},
           RGB(0, 255, 255));
}

HWND CreateDemoWindow(bool fullScreen, int x, int y, int width, int height, UINT seconds) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  // A class name can be registered only once per module, so a second window reuses the first one's
  // class.
  if (!GetClassInfoA(instance, "VorlixDemo", &wc)) {
    wc.lpfnWndProc = DemoProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "VorlixDemo";
    if (!RegisterClassA(&wc)) return nullptr;
  }
  DWORD style = WS_OVERLAPPEDWINDOW;
  if (fullScreen) {
    style = WS_POPUP;
    x = y = 0;
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
  }
  HWND window = CreateWindowExA(0, "VorlixDemo", "Vorlix demo \x97 test pattern", style | WS_VISIBLE, x, y, width,
                                height, nullptr, nullptr, instance, nullptr);
  // The timer counts in milliseconds; a full day, 86400000, still fits a 32-bit UINT.
  if (window && seconds) SetTimer(window, kCloseTimer, seconds * 1000, nullptr);
  return window;
}

}  // namespace vorlix::demo
