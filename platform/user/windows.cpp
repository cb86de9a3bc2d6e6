// Windows: creation, destruction, the tree, size and place, visibility,
// text and the per-window slots. Creation and destruction send their
// messages before they return, in Win32's order: WM_NCCREATE, WM_CREATE,
// WM_SIZE, WM_MOVE, then the showing; WM_DESTROY to the window and then to
// its children, WM_NCDESTROY from the children up.
#include <algorithm>
#include <cstring>
#include <new>

#include "user/window_manager.h"

namespace vorlix {

namespace {

constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorClassDoesNotExist = 1411;
constexpr DWORD kErrorNotEnoughMemory = 8;
constexpr int kDefaultWidth = 640, kDefaultHeight = 480;
constexpr int kMaxSide = 16384;
// Limits the area on top of the limit for each side: 16384 by 4096 is exactly this many pixels and
// passes, 16384 by 4097 does not.
constexpr long long kMaxPixels = 8192LL * 8192LL;

// A surface at the screen's depth; null when the size is absurd or memory short.
std::shared_ptr<Surface> MakeSurface(int width, int height) {
  // A negative side becomes 0, and one above the limit is cut, so the surface can be smaller than
  // the window's rectangle.
  width = std::clamp(width, 0, kMaxSide);
  height = std::clamp(height, 0, kMaxSide);
  if ((long long)width * height > kMaxPixels) return nullptr;
  auto s = std::make_shared<Surface>();
  ScreenFacts facts = CurrentScreen().facts();
  s->width = width;
  s->height = height;
  s->bitsPerPixel = facts.bitsPerPixel;
  s->devicePalette = facts.bitsPerPixel == 8;
  s->stride = ptrdiff_t(DibRowBytes(width, facts.bitsPerPixel));
  // Turns a failed pixel allocation into the null result that callers already check for.
  try {
    s->owned.assign(size_t(s->stride) * size_t(height), 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  s->top = s->owned.data();
  return s;
}

// Keeps what fits of the old pixels, so a window that grows shows its old
// picture until it repaints.
void CopyOverlap(const Surface& from, Surface& to) {
  if (from.bitsPerPixel != to.bitsPerPixel || !from.top || !to.top) return;
  int rows = std::min(from.height, to.height);
  size_t bytes = std::min(size_t(from.width), size_t(to.width)) * size_t(to.bitsPerPixel / 8);
  // Goes row by row, because surfaces of different widths can have different strides.
  for (int y = 0; y < rows; ++y) std::memcpy(to.row(y), from.row(y), bytes);
}

ScreenWindowInfo InfoOf(const Window& w) {
  ScreenWindowInfo info;
  info.rect = w.rect;
  info.visible = w.visible;
  info.popup = IsPopupWindow(w);
  info.title = w.title;
  return info;
}

SIZE ClientSize(const Window& w) {
  RECT c = ClientRectInWindow(w);
  return SIZE{c.right - c.left, c.bottom - c.top};
}

// The place that WM_MOVE reports: a window at left 100 whose client starts 4 in gives 104. For a
// top-level window this is in screen coordinates.
POINT ClientOriginInParent(const Window& w) {
  RECT c = ClientRectInWindow(w);
  return POINT{w.rect.left + c.left, w.rect.top + c.top};
}

void SendDestroyDown(HWND handle) {
  WindowRef w = FindWindow(handle);
  if (!w) return;
  // Set before the message goes out, so a DestroyWindow call from the handler returns at once
  // instead of starting a second teardown.
  w->destroying = true;
  Send(handle, WM_DESTROY, 0, 0);
  // Taken after WM_DESTROY, so it reflects what the handler did to the children. It is a copy
  // because the children's own handlers may change the list during the loop.
  std::vector<HWND> children = w->children;
  for (HWND child : children) SendDestroyDown(child);
}

void FinishDestroyUp(HWND handle) {
  WindowRef w = FindWindow(handle);
  if (!w) return;
  // A copy is needed here: each child removes itself from this window's list as it finishes.
  std::vector<HWND> children = w->children;
  for (HWND child : children) FinishDestroyUp(child);
  Send(handle, WM_NCDESTROY, 0, 0);
  // Comes after WM_NCDESTROY, so a timer set by that last handler is removed as well.
  KillWindowTimers(handle);
  ForgetWindowInInput(handle);
  if (WindowRef parent = FindWindow(w->parent)) {
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), handle), list.end());
  }
  if (!(w->style & WS_CHILD)) CurrentScreen().windowDestroyed(w->id);
  // Comes last, so the handle can still be found during WM_NCDESTROY and while the children look
  // up their parent. The local reference keeps the record alive until this function returns.
  UnregisterWindow(handle);
}

}  // namespace

// Stores the text without sending a message; SetWindowTextA is the way that goes through the
// window procedure. Null gives an empty title, and child titles are not passed to the screen.
void SetTitleDirect(Window& w, const char* text) {
  w.title = text ? text : "";
  if (!(w.style & WS_CHILD)) CurrentScreen().windowTitle(w.id, w.title);
}

}  // namespace vorlix

using namespace vorlix;

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  std::shared_ptr<WindowClass> windowClass = FindWindowClass(instance, className);
  if (!windowClass) {
    SetLastError(kErrorClassDoesNotExist);
    return nullptr;
  }
  WindowRef parentWindow = parent ? FindWindow(parent) : nullptr;
  // A parent is optional for a top-level window but must exist if one is named; a child cannot do
  // without one.
  if ((parent && !parentWindow) || ((style & WS_CHILD) && !parentWindow)) {
    SetLastError(kErrorInvalidWindowHandle);
    return nullptr;
  }
  // The default in x also overrides y, and below, the default in width also overrides height.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = kDefaultWidth, height = kDefaultHeight;
  auto w = std::make_shared<Window>();
  w->windowClass = windowClass;
  w->procedure = windowClass->info.lpfnWndProc;
  // The window stays hidden through its creation messages. The caller's WS_VISIBLE is read from
  // the parameter at the end, where ShowWindow sets the bit again.
  w->style = style & ~DWORD(WS_VISIBLE);
  w->exStyle = exStyle;
  w->parent = parent;
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  w->title = windowName ? windowName : "";
  w->instance = instance;
  w->menu = menu;
  // Zeroed bytes for the program, reached through the non-negative indices of SetWindowLongPtrA
  // and GetWindowLongPtrA.
  w->extra.assign(size_t(windowClass->info.cbWndExtra), 0);
  w->queue = ThreadQueueRef();
  // A window made with scroll bars starts with Win32's default range.
  if (style & WS_VSCROLL) w->vertical.max = 100;
  if (style & WS_HSCROLL) w->horizontal.max = 100;
  if (!(style & WS_CHILD)) {
    // Made before the window is registered, so a failure here leaves nothing to undo.
    w->surface = MakeSurface(width, height);
    if (!w->surface) {
      SetLastError(kErrorNotEnoughMemory);
      return nullptr;
    }
  }
  // Must come before the first Send, so that handlers can look the window up by its handle.
  RegisterWindow(w);
  HWND handle = w->handle;
  if (parentWindow && (style & WS_CHILD)) parentWindow->children.push_back(handle);
  // A screen that cannot show the window (no display) fails the creation,
  // so that the program ends as it does on any failed CreateWindowExA.
  if (!(style & WS_CHILD) && CurrentScreen().windowCreated(w->id, InfoOf(*w), w->surface.get()) != ScreenResult::ok) {
    // This is enough to undo the creation: only children are entered in a parent's list, and this
    // branch is for top-level windows.
    UnregisterWindow(handle);
    SetLastError(kErrorNotEnoughMemory);
    return nullptr;
  }
  RECT placed{}, frame{};
  if (!(style & WS_CHILD) && CurrentScreen().frameBeforeShown(w->id, placed, frame)) {
    // The desktop's rectangle and frame are taken over only together with a surface of that size.
    // If none can be made, the window keeps its first place and surface.
    if (std::shared_ptr<Surface> fresh = MakeSurface(placed.right - placed.left, placed.bottom - placed.top)) {
      w->rect = placed;
      w->desktopFrame = frame;
      w->surface = fresh;
      CurrentScreen().windowMoved(w->id, w->rect, w->surface.get());
    }
  }

  // Carries the position and size after defaults were filled in, but not the place the desktop
  // chose. The style is the caller's, WS_VISIBLE included.
  CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, LONG(style), windowName, className, exStyle};
  // WM_NCCREATE refuses with 0 and WM_CREATE with -1. If the first refuses, the second is not
  // sent, yet DestroyWindow still sends the destruction messages.
  if (!Send(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
      Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  // WM_CREATE may have destroyed the window itself.
  if (!FindWindow(handle) || w->destroying) return nullptr;
  // Measured only now, because the WM_CREATE handler may have resized the window or changed its
  // style.
  SIZE client = ClientSize(*w);
  Send(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy));
  POINT origin = ClientOriginInParent(*w);
  Send(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if ((style & WS_VISIBLE) && FindWindow(handle)) ShowWindow(handle, SW_SHOW);
  // The handlers of the size, move and show messages may have destroyed the window, so the handle
  // is checked once more.
  return FindWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND window) {
  WindowRef w = FindWindow(window);
  if (!w) {
    SetLastError(kErrorInvalidWindowHandle);
    return FALSE;
  }
  // Asked again from inside its own WM_DESTROY: the first call finishes it.
  if (w->destroying) return TRUE;
  if (w->visible) {
    if (w->style & WS_CHILD) InvalidateParentArea(*w, w->rect);
    else CurrentScreen().windowShown(w->id, false);
  }
  ForgetWindowInInput(window);
  // Two passes over the tree: the first sends WM_DESTROY while the windows are still registered,
  // the second takes them out of the table.
  SendDestroyDown(window);
  FinishDestroyUp(window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindow(window) != nullptr; }

HWND GetParent(HWND window) {
  WindowRef w = FindWindow(window);
  // Checks that the parent still exists, so a stale parent handle is reported as none. A top-level
  // window made with a parent reports it too.
  return w && FindWindow(w->parent) ? w->parent : nullptr;
}

namespace vorlix {

// Moves and sizes `w` to `rect`; a move made by the desktop also brings the
// thickness of the frame it draws, which changes where the client lies.
static bool Relocate(const WindowRef& w, const RECT& rect, bool repaint, const RECT* desktopFrame) {
  HWND window = w->handle;
  // The old geometry is recorded before anything changes, since the client's size and origin
  // depend on both rectangle and frame. The comparisons below decide what to repaint and which
  // messages to send.
  RECT old = w->rect, oldFrame = w->desktopFrame;
  SIZE oldClient = ClientSize(*w);
  POINT oldOrigin = ClientOriginInParent(*w);
  w->rect = rect;
  if (desktopFrame) w->desktopFrame = *desktopFrame;
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  bool resized = (old.right - old.left) != width || (old.bottom - old.top) != height;
  if (!(w->style & WS_CHILD)) {
    if (resized) {
      std::shared_ptr<Surface> fresh = MakeSurface(width, height);
      if (!fresh) {
        // Puts both values back so that a failed resize changes nothing; neither the screen nor
        // the program has been told yet.
        w->rect = old;
        w->desktopFrame = oldFrame;
        return false;
      }
      CopyOverlap(*w->surface, *fresh);
      w->surface = fresh;
    }
    CurrentScreen().windowMoved(w->id, w->rect, w->surface.get());
  } else if (w->visible && (repaint || resized)) {
    // A child has no surface of its own, so the area it leaves has to be drawn again by its
    // parent.
    InvalidateParentArea(*w, old);
  }
  SIZE client = ClientSize(*w);
  // Growth in either direction is enough: going from 300 by 200 to 200 by 250 counts, and then the
  // whole client is invalidated even without a repaint request.
  bool grew = client.cx > oldClient.cx || client.cy > oldClient.cy;
  if (w->visible && (repaint || grew)) {
    InvalidateClient(*w, Region(RECT{0, 0, client.cx, client.cy}), true, true);
    EraseNow(window);
    // Erasing can run program code that destroys the window. The move itself was done, so the
    // answer is still true.
    if (!FindWindow(window)) return true;
  }
  POINT origin = ClientOriginInParent(*w);
  // Compares client origins, not window corners, so a change of the desktop's frame alone can send
  // WM_MOVE.
  if (origin.x != oldOrigin.x || origin.y != oldOrigin.y) Send(window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if (client.cx != oldClient.cx || client.cy != oldClient.cy)
    Send(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy));
  return true;
}

void ApplyDesktopMove(HWND window, const RECT& rect, const RECT& frame) {
  WindowRef w = FindWindow(window);
  if (!w || (w->style & WS_CHILD)) return;
  const RECT& f = w->desktopFrame;
  bool frameChanged = f.left != frame.left || f.top != frame.top || f.right != frame.right || f.bottom != frame.bottom;
  // A repaint is asked for only when the frame changed; a plain move keeps the pixels, and growth
  // is handled in Relocate.
  Relocate(w, rect, frameChanged, &frame);
}

}  // namespace vorlix

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  WindowRef w = FindWindow(window);
  if (!w) return FALSE;
  // Negative sizes become 0. The result is also FALSE when no surface of the new size could be
  // made.
  return Relocate(w, RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)}, repaint, nullptr) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
  WindowRef w = FindWindow(window);
  if (!w) return FALSE;
  // The result tells whether the window was visible before the call, not whether the call
  // succeeded.
  bool wasVisible = w->visible;
  if (command == SW_HIDE) {
    if (!wasVisible) return FALSE;
    Send(window, WM_SHOWWINDOW, FALSE, 0);
    w->visible = false;
    w->style &= ~DWORD(WS_VISIBLE);
    if (w->style & WS_CHILD) InvalidateParentArea(*w, w->rect);
    else CurrentScreen().windowShown(w->id, false);
    ForgetWindowInInput(window);
    return TRUE;
  }
  if (!wasVisible) {
    Send(window, WM_SHOWWINDOW, TRUE, 0);
    // The local reference keeps the record alive, so only a fresh lookup shows that the
    // WM_SHOWWINDOW handler destroyed the window.
    if (!FindWindow(window)) return FALSE;
    w->visible = true;
    w->style |= WS_VISIBLE;
    SIZE client = ClientSize(*w);
    InvalidateClient(*w, Region(RECT{0, 0, client.cx, client.cy}), true, true);
    if (!(w->style & WS_CHILD)) CurrentScreen().windowShown(w->id, true);
    EraseNow(window);
    if (!FindWindow(window)) return FALSE;
  }
  // Commands other than SW_HIDE differ here only in whether they activate. A window that is
  // already visible skips the showing but can still be activated.
  bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != 7 /* SW_SHOWMINNOACTIVE */;
  if (activate && !(w->style & WS_CHILD)) ActivateWindow(window);
  return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
  WindowRef w = FindWindow(window);
  // The window's own flag is not enough: a visible child of a hidden parent answers FALSE.
  return w && IsShownOnScreen(*w);
}

BOOL GetClientRect(HWND window, RECT* rect) {
  WindowRef w = FindWindow(window);
  if (!w || !rect) return FALSE;
  SIZE client = ClientSize(*w);
  *rect = RECT{0, 0, client.cx, client.cy};
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  WindowRef w = FindWindow(window);
  if (!w || !rect) return FALSE;
  // A child's stored rectangle is relative to its parent, so only its size is used and the
  // position comes from the screen origin.
  POINT o = WindowOriginOnScreen(*w);
  *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (!FindWindow(window)) return FALSE;
  // The text goes through the window procedure, which may handle or refuse it, and its answer
  // decides the result.
  return Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
  WindowRef w = FindWindow(window);
  if (!w || !text || size <= 0) return 0;
  // Leaves room for the terminator: a title of 5 characters and a size of 5 copy 4 characters and
  // return 4.
  size_t n = std::min(w->title.size(), size_t(size - 1));
  std::memcpy(text, w->title.data(), n);
  text[n] = '\0';
  return int(n);
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  WindowRef w = FindWindow(window);
  if (!w) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  // Returns the slot's previous value. That can itself be 0, so a result of 0 alone does not mean
  // failure.
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_USERDATA: old = w->userData, w->userData = value; break;
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->procedure);
      // A null procedure is ignored, so the window keeps the one it has; the current one is still
      // returned.
      if (value) w->procedure = reinterpret_cast<WNDPROC>(value);
      break;
    case GWL_STYLE: old = LONG_PTR(w->style), w->style = DWORD(value); break;
    case GWL_EXSTYLE: old = LONG_PTR(w->exStyle), w->exStyle = DWORD(value); break;
    case GWL_ID: old = reinterpret_cast<LONG_PTR>(w->menu), w->menu = reinterpret_cast<HMENU>(value); break;
    case GWL_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance), w->instance = reinterpret_cast<HINSTANCE>(value);
      break;
    default:
      // The whole value must fit: with 16 extra bytes and 8-byte values, index 8 is accepted and 9
      // is not. Negative indices not handled above are refused before the conversion to an
      // unsigned size.
      if (index < 0 || size_t(index) + sizeof(LONG_PTR) > w->extra.size()) {
        SetLastError(1413);  // ERROR_INVALID_INDEX
        return 0;
      }
      // Copied as bytes, because the program may choose an index that is not aligned for a
      // pointer-wide value.
      std::memcpy(&old, &w->extra[size_t(index)], sizeof old);
      std::memcpy(&w->extra[size_t(index)], &value, sizeof value);
  }
  return old;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  WindowRef w = FindWindow(window);
  if (!w) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  switch (index) {
    case GWLP_USERDATA: return w->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->procedure);
    case GWL_STYLE: return LONG_PTR(w->style);
    case GWL_EXSTYLE: return LONG_PTR(w->exStyle);
    case GWL_ID: return reinterpret_cast<LONG_PTR>(w->menu);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    default: {
      if (index < 0 || size_t(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
      LONG_PTR value;
      std::memcpy(&value, &w->extra[size_t(index)], sizeof value);
      return value;
    }
  }
}

// The 32-bit forms share the slots of the pointer-wide ones (GWL_USERDATA
// is the GWLP_USERDATA slot); a record pointer must go through the
// pointer-wide calls, since 32 bits would cut it.
LONG SetWindowLongA(HWND window, int index, LONG value) {
  // Widening keeps the sign, so -1 stored here reads back as -1 through either form.
  return LONG(SetWindowLongPtrA(window, index, LONG_PTR(value)));
}

LONG GetWindowLongA(HWND window, int index) { return LONG(GetWindowLongPtrA(window, index)); }

BOOL ClientToScreen(HWND window, POINT* point) {
  WindowRef w = FindWindow(window);
  if (!w || !point) return FALSE;
  POINT o = WindowOriginOnScreen(*w);
  RECT c = ClientRectInWindow(*w);
  // Adds the window's screen origin and the client's inset: with the window at 200 and the client
  // 4 in, x 10 becomes 214. ScreenToClient subtracts the same sum.
  point->x += o.x + c.left;
  point->y += o.y + c.top;
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  WindowRef w = FindWindow(window);
  if (!w || !point) return FALSE;
  POINT o = WindowOriginOnScreen(*w);
  RECT c = ClientRectInWindow(*w);
  point->x -= o.x + c.left;
  point->y -= o.y + c.top;
  return TRUE;
}
