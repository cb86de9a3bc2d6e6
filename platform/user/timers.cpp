// Timers: periodic, per window and id, on the queue of the thread that set
// them. A due timer yields one WM_TIMER however late it is taken; taking it
// schedules the next one a period later, so ticks are not queued up.
#include <algorithm>

#include "user/window_manager.h"

namespace vorlix {

namespace {

constexpr UINT kMinimumPeriod = 10;        // USER_TIMER_MINIMUM
constexpr UINT kMaximumPeriod = 0x7FFFFFFF;

bool Matches(const Timer& t, HWND filter) { return !filter || t.window == filter || IsDescendantOf(t.window, filter); }

}  // namespace

void KillWindowTimers(HWND window) {
  MessageQueue& q = ThreadQueue();
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.window == window; }),
                 q.timers.end());
}

bool TakeDueTimer(MessageQueue& q, HWND filter, bool remove, MSG& out) {
  uint64_t now = CurrentScreen().now();
  Timer* best = nullptr;
  for (Timer& t : q.timers) {
    if (t.due > now || !Matches(t, filter)) continue;
    if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
  }
  if (!best) return false;
  out = MSG{best->window, WM_TIMER, WPARAM(best->id), reinterpret_cast<LPARAM>(best->procedure), 0, {0, 0}};
  if (remove) best->due = now + best->period;
  return true;
}

int64_t NextTimerDelay(MessageQueue& q, HWND filter) {
  uint64_t now = CurrentScreen().now();
  int64_t best = -1;
  for (const Timer& t : q.timers) {
    if (!Matches(t, filter)) continue;
    int64_t delay = t.due > now ? int64_t(t.due - now) : 0;
    if (best < 0 || delay < best) best = delay;
  }
  return best;
}

}  // namespace vorlix

using namespace vorlix;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  if (window && !FindWindow(window)) return 0;
  MessageQueue& q = ThreadQueue();
  UINT period = std::clamp(elapse, kMinimumPeriod, kMaximumPeriod);
  uint64_t due = CurrentScreen().now() + period;
  if (!window) {
    // A thread timer gets an id of its own choosing, as on Win32.
    static UINT_PTR nextThreadTimer = 0x7FFF0000;
    id = ++nextThreadTimer;
  }
  for (Timer& t : q.timers)
    if (t.window == window && t.id == id) {
      t.period = period, t.due = due, t.procedure = procedure, t.order = q.timerOrder++;
      return window ? (id ? id : 1) : id;
    }
  q.timers.push_back(Timer{window, id, period, due, procedure, q.timerOrder++});
  // Win32 answers nonzero for success, even for id 0.
  return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  MessageQueue& q = ThreadQueue();
  auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == q.timers.end()) return FALSE;
  q.timers.erase(it);
  return TRUE;
}
