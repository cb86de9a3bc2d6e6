// The message queue of a thread and its retrieval order, as on Win32:
// posted messages, then input, then the quit message, then WM_PAINT for a
// window with an update region, then a due WM_TIMER. GetMessageA waits on
// the screen when nothing is there: the wait ends at input, at the next due
// timer, or when another thread posts (PostMessageA wakes the screen).
//
// A wait that could never end (no timer, no input to come, nothing posted,
// no thread that could post) is where Win32 would block for ever. Here
// GetMessageA fails instead, with ERROR_POSSIBLE_DEADLOCK, and WaitMessage
// with it too: the program decides what that means (ours end with code 3,
// saying so), so that nothing in the library ends the process.

#include "kernel/threads.h"
#include "user/window_manager.h"

namespace vorlix {

namespace {

constexpr DWORD kErrorInvalidWindowHandle = 1400;

// What a wait for a message came to.
enum class Wait {
  again,      // look at the queue again
  quitAgain,  // nothing can come, but a quit was taken before: it is returned again
  never,      // nothing can come at all
};

thread_local DWORD t_messageTime = 0;

bool InRange(UINT message, UINT low, UINT high) {
  return (low == 0 && high == 0) || (message >= low && message <= high);
}

// A message for a window of this filter: the window itself or one inside it.
bool ForWindow(HWND messageWindow, HWND filter) {
  return !filter || messageWindow == filter || IsDescendantOf(messageWindow, filter);
}

MSG Stamp(MSG msg) {
  msg.time = DWORD(CurrentScreen().now());
  msg.pt = PointerPosition();
  return msg;
}

// Takes the first matching message of `list`; messages for windows that
// are gone are dropped on the way.
bool TakeFrom(std::deque<MSG>& list, HWND filter, UINT low, UINT high, bool remove, MSG& out) {
  for (auto it = list.begin(); it != list.end();) {
    if (it->hwnd && !FindWindow(it->hwnd)) {
      it = list.erase(it);
      continue;
    }
    if (ForWindow(it->hwnd, filter) && InRange(it->message, low, high)) {
      out = *it;
      if (remove) list.erase(it);
      return true;
    }
    ++it;
  }
  return false;
}

// Routes screen input, one event at a time, until one matches the filter;
// those that do not wait in the input list.
bool TakeInput(MessageQueue& q, HWND filter, UINT low, UINT high, bool remove, MSG& out) {
  if (TakeFrom(q.input, filter, low, high, remove, out)) return true;
  while (!q.raw.empty()) {
    InputEvent event = q.raw.front();
    q.raw.erase(q.raw.begin());
    MSG msg{};
    if (!RouteInput(event, msg)) continue;
    if (ForWindow(msg.hwnd, filter) && InRange(msg.message, low, high)) {
      out = msg;
      if (!remove) q.input.push_front(msg);
      return true;
    }
    q.input.push_back(msg);
  }
  return false;
}

bool TakeQuit(MessageQueue& q, HWND filter, UINT low, UINT high, bool remove, MSG& out) {
  if (!q.quitPending || filter || !InRange(WM_QUIT, low, high)) return false;
  out = Stamp(MSG{nullptr, WM_QUIT, WPARAM(q.quitCode), 0, 0, {0, 0}});
  if (remove) {
    q.quitPending = false;
    q.quitTaken = true;
    q.takenQuitCode = q.quitCode;
    // A nested loop took it: the loops outside must still see it, or the
    // program would wait for ever after its main window is gone.
    if (q.dispatchDepth > 0) q.deferredQuitDepth = q.dispatchDepth;
  }
  return true;
}

}  // namespace

// One look at the queue in Win32's order; fills `out` when something is there.
bool Retrieve(MSG& out, HWND filter, UINT low, UINT high, bool remove) {
  MessageQueue& q = ThreadQueue();
  CurrentScreen().waitInput(0, false, q.raw);
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (TakeFrom(q.posted, filter, low, high, remove, out)) return true;
  }
  if (TakeInput(q, filter, low, high, remove, out)) return true;
  {
    // Routing input may itself post (the close box posts WM_SYSCOMMAND).
    std::lock_guard<std::mutex> lock(q.mutex);
    if (TakeFrom(q.posted, filter, low, high, remove, out)) return true;
  }
  if (TakeQuit(q, filter, low, high, remove, out)) return true;
  if (InRange(WM_PAINT, low, high))
    if (HWND paint = FindWindowToPaint(filter)) {
      out = Stamp(MSG{paint, WM_PAINT, 0, 0, 0, {0, 0}});
      return true;
    }
  if (InRange(WM_TIMER, low, high) && TakeDueTimer(q, filter, remove, out)) {
    out = Stamp(out);
    return true;
  }
  return false;
}

// When nothing can happen any more: a quit that a nested loop took comes
// back for the loop still waiting; else the wait can never end.
Wait NothingLeft(MessageQueue& q) {
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (!q.posted.empty()) return Wait::again;
  }
  return q.quitTaken ? Wait::quitAgain : Wait::never;
}

// Blocks until Retrieve can find something: input, a due timer or paint,
// or a post from another thread.
Wait WaitForMessage(HWND filter) {
  MessageQueue& q = ThreadQueue();
  PresentAll();
  int64_t timeout = NextTimerDelay(q, filter);
  uint64_t hold = NextPaintHold(filter);
  if (hold) {
    uint64_t now = CurrentScreen().now();
    int64_t untilHold = hold > now ? int64_t(hold - now) : 0;
    if (timeout < 0 || untilHold < timeout) timeout = untilHold;
  }
  if (timeout == 0) return Wait::again;
  bool wakeable = RunningThreadCount() > 0;
  // Without a window no input has anywhere to go, on any screen: with no
  // timer and no thread that could post either, the wait would never end.
  if (timeout < 0 && !wakeable && AllWindows().empty()) return NothingLeft(q);
  if (CurrentScreen().waitInput(timeout, wakeable, q.raw) == WaitResult::idle) return NothingLeft(q);
  return Wait::again;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRef w = FindWindow(window);
  if (!w || !w->procedure) return 0;
  // `w` keeps the record alive even if the procedure destroys the window.
  return w->procedure(window, message, wParam, lParam);
}

}  // namespace vorlix

using namespace vorlix;

BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  if (window && !FindWindow(window)) {
    SetLastError(kErrorInvalidWindowHandle);
    return -1;
  }
  while (!Retrieve(*msg, window, filterMin, filterMax, true)) {
    const Wait wait = WaitForMessage(window);
    if (wait == Wait::never) {
      SetLastError(ERROR_POSSIBLE_DEADLOCK);
      return -1;
    }
    if (wait == Wait::quitAgain) {
      MessageQueue& q = ThreadQueue();
      *msg = MSG{nullptr, WM_QUIT, WPARAM(q.takenQuitCode), 0, DWORD(CurrentScreen().now()), PointerPosition()};
      break;
    }
  }
  t_messageTime = msg->time;
  return msg->message != WM_QUIT;
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  if (!msg) return FALSE;
  if (!Retrieve(*msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0)) return FALSE;
  t_messageTime = msg->time;
  return TRUE;
}

BOOL WaitMessage() {
  MSG msg;
  while (!Retrieve(msg, nullptr, 0, 0, false)) {
    const Wait wait = WaitForMessage(nullptr);
    if (wait == Wait::never) {
      SetLastError(ERROR_POSSIBLE_DEADLOCK);
      return FALSE;
    }
    if (wait == Wait::quitAgain) break;
  }
  return TRUE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<MessageQueue> q;
  if (window) {
    WindowRef w = FindWindow(window);
    if (!w) {
      SetLastError(kErrorInvalidWindowHandle);
      return FALSE;
    }
    q = w->queue;
  } else {
    q = ThreadQueueRef();
  }
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->posted.push_back(MSG{window, message, wParam, lParam, DWORD(CurrentScreen().now()), PointerPosition()});
  }
  if (q->thread != std::this_thread::get_id()) CurrentScreen().wake();
  return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Send(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  MessageQueue& q = ThreadQueue();
  q.quitPending = true;
  q.quitCode = exitCode;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  MessageQueue& q = ThreadQueue();
  WindowRef w = FindWindow(msg->hwnd);
  if (msg->message == WM_TIMER && msg->lParam) {
    ++q.dispatchDepth;
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, UINT_PTR(msg->wParam), DWORD(CurrentScreen().now()));
  } else {
    if (!w || !w->procedure) return 0;
    int paintsBefore = w->beginPaints;
    ++q.dispatchDepth;
    LRESULT result = w->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // A WM_PAINT left unvalidated comes back only once time has moved on,
    // as a busy Win32 loop would see it about once per tick, so a program
    // that polls while it paints cannot stop the virtual clock.
    if (msg->message == WM_PAINT && w->beginPaints == paintsBefore && !w->update.empty())
      w->paintHeldUntil = CurrentScreen().now() + 1;
    --q.dispatchDepth;
    if (q.deferredQuitDepth > q.dispatchDepth) q.deferredQuitDepth = 0, q.quitPending = true;
    return result;
  }
  --q.dispatchDepth;
  if (q.deferredQuitDepth > q.dispatchDepth) q.deferredQuitDepth = 0, q.quitPending = true;
  return 0;
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

DWORD GetMessageTime() { return t_messageTime; }
