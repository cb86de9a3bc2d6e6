// The window manager's records, shared by the files of user/: classes,
// windows and the per-thread message queue. Windows are named by handles
// that are ids, looked up on every use, so a destroyed window's handle finds
// nothing instead of freed memory; a window record lives on while some
// caller up the stack still holds it.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "internal/bridge.h"
#include "screen/screen.h"
#include "windows.h"

namespace vorlix {

struct WindowClass {
  WNDCLASSA info{};
  std::string name;
  std::string menuName;
};

struct ScrollBar {
  int min = 0, max = 0, pos = 0, trackPos = 0;
  UINT page = 0;
};

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT period;
  uint64_t due;
  TIMERPROC procedure;
  uint64_t order;  // creation order, for timers due at the same moment
};

// One thread's messages: posted ones (any thread may add), input already
// turned into messages, the quit flag and the timers.
struct MessageQueue {
  std::mutex mutex;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  std::vector<InputEvent> raw;  // from the screen, not yet routed
  bool quitPending = false;
  int quitCode = 0;
  int deferredQuitDepth = 0;  // a quit taken by a nested loop, handed back at this depth
  bool quitTaken = false;     // a quit was retrieved once: given again rather than waiting for ever
  int takenQuitCode = 0;
  int dispatchDepth = 0;
  std::vector<Timer> timers;
  uint64_t timerOrder = 0;
  std::thread::id thread;
};

struct Window {
  uint32_t id = 0;
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC procedure = nullptr;
  DWORD style = 0, exStyle = 0;
  HWND parent = nullptr;
  std::vector<HWND> children;  // bottom to top
  RECT rect{0, 0, 0, 0};       // in the parent's client coordinates (screen for top-level)
  std::string title;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;
  std::vector<uint8_t> extra;
  bool visible = false;
  bool destroying = false;
  Region update;  // client coordinates
  bool erasePending = false;
  bool eraseRefused = false;  // erased at once, but WM_ERASEBKGND said it did not
  uint64_t paintHeldUntil = 0;
  int beginPaints = 0;  // BeginPaint calls so far, to see whether a WM_PAINT validated
  ScrollBar vertical, horizontal;
  std::shared_ptr<Surface> surface;  // top-level windows only
  RECT desktopFrame{0, 0, 0, 0};     // thickness of the frame a desktop draws around it
  std::shared_ptr<MessageQueue> queue;
};

using WindowRef = std::shared_ptr<Window>;

// ---- the window table ----
WindowRef FindWindow(HWND handle);
std::vector<WindowRef> AllWindows();  // creation order
std::vector<HWND> TopLevelWindowsTopFirst();
MessageQueue& ThreadQueue();
std::shared_ptr<MessageQueue> ThreadQueueRef();
bool IsDescendantOf(HWND window, HWND ancestor);
WindowRef RegisterWindow(std::shared_ptr<Window> w);  // gives it its id and handle
void UnregisterWindow(HWND handle);
void RaiseTopLevel(HWND handle);
HWND TopLevelOf(HWND window);

// ---- classes and windows (classes.cpp, windows.cpp) ----
std::shared_ptr<WindowClass> FindWindowClass(HINSTANCE instance, const char* name);
void SetTitleDirect(Window& w, const char* text);  // what WM_SETTEXT's default does

// ---- geometry (geometry.cpp) ----
struct Insets {
  int left = 0, top = 0, right = 0, bottom = 0;
  int border = 0, caption = 0;
  bool vertical = false, horizontal = false;  // scroll bars shown
};
constexpr int kScrollBarSize = 17;
constexpr int kCaptionHeight = 20;
constexpr int kThickFrame = 4;
Insets NonClientInsets(const Window& w);
bool IsPopupWindow(const Window& w);                 // top-level without any frame
void ApplyDesktopMove(HWND window, const RECT& rect, const RECT& frame);
RECT ClientRectInWindow(const Window& w);           // window coordinates
POINT WindowOriginOnSurface(const Window& w);        // where the window's (0,0) is on its top-level surface
POINT ClientOriginOnSurface(const Window& w);
POINT WindowOriginOnScreen(const Window& w);
std::shared_ptr<Surface> SurfaceOf(const Window& w);
Region VisibleClientRegion(const Window& w);        // surface coordinates
bool IsShownOnScreen(const Window& w);              // it and all its ancestors visible

// ---- painting (painting.cpp) ----
void InvalidateClient(Window& w, const Region& area, bool erase, bool children);
void InvalidateParentArea(const Window& w, const RECT& rectInParent);
void EraseNow(HWND window);
void PresentAll();
void DrawNonClient(Window& w);
HWND FindWindowToPaint(HWND filter);
uint64_t NextPaintHold(HWND filter);  // 0 when none

// ---- messages (queue.cpp) ----
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- input (input.cpp) ----
// Routes one screen event; true with `out` when it became a queued message.
bool RouteInput(const InputEvent& event, MSG& out);
void ForgetWindowInInput(HWND window);
POINT PointerPosition();
void ActivateWindow(HWND window);
void ResetInputState();

// ---- scroll bars (scrollbars.cpp) ----
enum class ScrollHit { none, lineUp, pageUp, thumb, pageDown, lineDown };
void DrawScrollBars(Window& w, HDC dc);
ScrollHit HitScrollBar(const Window& w, int bar, POINT inWindow);
bool ScrollBarRect(const Window& w, int bar, RECT& rect);  // window coordinates
int ScrollPositionAt(const Window& w, int bar, POINT inWindow, int grabOffset);
int ThumbStart(const Window& w, int bar);  // along the bar, in window coordinates

// ---- timers (timers.cpp) ----
void KillWindowTimers(HWND window);
bool TakeDueTimer(MessageQueue& q, HWND filter, bool remove, MSG& out);
int64_t NextTimerDelay(MessageQueue& q, HWND filter);  // -1 when none

// ---- system (system.cpp) ----
int CursorCount();

}  // namespace vorlix
