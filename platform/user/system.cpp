// System metrics and settings, the cursor counter, stock cursors and icons,
// and message boxes: thin over the screen, which keeps the real state.
#include "internal/user_bridge.h"
#include "user/window_manager.h"

namespace vorlix {

namespace {

int g_cursorCount = 0;  // the cursor shows while this is 0 or more

// Stock cursors and icons are tokens: nothing here draws them.
char g_stockTokens[16];

}  // namespace

int CursorCount() { return g_cursorCount; }

}  // namespace vorlix

using namespace vorlix;

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return CurrentScreen().facts().width;
    case SM_CYSCREEN: return CurrentScreen().facts().height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return kScrollBarSize;
    case SM_CYCAPTION: return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXFRAME:
    case SM_CYFRAME: return kThickFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
  }
}

BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID value, UINT) {
  switch (action) {
    case SPI_GETSCREENSAVEACTIVE:
      if (!value) return FALSE;
      *static_cast<BOOL*>(value) = CurrentScreen().screenSaverActive() ? TRUE : FALSE;
      return TRUE;
    case SPI_SETSCREENSAVEACTIVE:
      return CurrentScreen().setScreenSaverActive(param != 0) == ScreenResult::ok;
    case SPI_GETWORKAREA: {
      // No task bar or panel is known to take a part of the screen here.
      if (!value) return FALSE;
      const ScreenFacts facts = CurrentScreen().facts();
      *static_cast<RECT*>(value) = RECT{0, 0, facts.width, facts.height};
      return TRUE;
    }
    default:
      return FALSE;
  }
}

int ShowCursor(BOOL show) {
  bool wasShown = g_cursorCount >= 0;
  g_cursorCount += show ? 1 : -1;
  bool shown = g_cursorCount >= 0;
  if (shown != wasShown) CurrentScreen().setCursorVisible(shown);
  return g_cursorCount;
}

// Only the system's own cursors and icons exist: a name from a module's
// resources finds nothing.
static HICON StockToken(HINSTANCE instance, LPCSTR name, uintptr_t first, uintptr_t last, int slot) {
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  if (instance || id < first || id > last) return nullptr;
  return reinterpret_cast<HICON>(&g_stockTokens[slot + int(id % 8)]);
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) { return StockToken(instance, name, 32512, 32660, 0); }
HICON LoadIconA(HINSTANCE instance, LPCSTR name) { return StockToken(instance, name, 32512, 32520, 8); }

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  CurrentScreen().messageBox(caption ? caption : "Error", text ? text : "", type);
  return IDOK;
}

BOOL MessageBeep(UINT) { return TRUE; }

namespace vorlix {

bool WindowUpdateRegion(HWND window, Region& region) {
  WindowRef w = FindWindow(window);
  if (!w) return false;
  region = w->update;
  return true;
}

void ResetWindowManager() {
  for (HWND top : TopLevelWindowsTopFirst()) DestroyWindow(top);
  for (const WindowRef& w : AllWindows()) DestroyWindow(w->handle);
  MessageQueue& q = ThreadQueue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.posted.clear();
  }
  q.input.clear();
  q.raw.clear();
  q.timers.clear();
  q.quitPending = false;
  q.deferredQuitDepth = 0;
  q.quitTaken = false;
  ResetInputState();
  while (g_cursorCount < 0) ShowCursor(TRUE);
  while (g_cursorCount > 0) ShowCursor(FALSE);
}

}  // namespace vorlix
