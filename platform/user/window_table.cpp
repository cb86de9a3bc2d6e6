// The table of windows and the per-thread queues. Handles are ids shifted
// into pointer shape, never reused, so a stale handle simply misses.
#include <algorithm>
#include <unordered_map>

#include "user/window_manager.h"

namespace vorlix {

namespace {

// Guards the table, the stacking list and the id counter, not the window records they lead to. It
// is not recursive, so code holding it must not call another function here that locks.
std::mutex g_tableMutex;
std::unordered_map<uintptr_t, WindowRef> g_windows;
std::vector<HWND> g_topLevels;  // bottom to top
uint32_t g_nextId = 1;

// Each window made on the thread also holds a share of this queue, so the queue can outlive the
// thread.
thread_local std::shared_ptr<MessageQueue> t_queue;

}  // namespace

std::shared_ptr<MessageQueue> ThreadQueueRef() {
  if (!t_queue) {
    t_queue = std::make_shared<MessageQueue>();
    t_queue->thread = std::this_thread::get_id();
  }
  return t_queue;
}

MessageQueue& ThreadQueue() { return *ThreadQueueRef(); }

WindowRef FindWindow(HWND handle) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  auto it = g_windows.find(reinterpret_cast<uintptr_t>(handle));
  return it == g_windows.end() ? nullptr : it->second;
}

std::vector<WindowRef> AllWindows() {
  std::vector<WindowRef> out;
  {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    for (auto& [key, w] : g_windows) out.push_back(w);
  }
  // The hash map has no useful order; ids only grow, so sorting by id gives creation order.
  std::sort(out.begin(), out.end(), [](const WindowRef& a, const WindowRef& b) { return a->id < b->id; });
  return out;
}

std::vector<HWND> TopLevelWindowsTopFirst() {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  return std::vector<HWND>(g_topLevels.rbegin(), g_topLevels.rend());
}

WindowRef RegisterWindow(std::shared_ptr<Window> w) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  w->id = g_nextId++;
  // Id 1 becomes handle 0x10 and id 2 becomes 0x20. Ids start at 1, so the first handle is not
  // null.
  w->handle = reinterpret_cast<HWND>(uintptr_t(w->id) << 4);
  g_windows.emplace(reinterpret_cast<uintptr_t>(w->handle), w);
  if (!(w->style & WS_CHILD)) g_topLevels.push_back(w->handle);
  return w;
}

void UnregisterWindow(HWND handle) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  g_windows.erase(reinterpret_cast<uintptr_t>(handle));
  g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), handle), g_topLevels.end());
}

void RaiseTopLevel(HWND handle) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  auto it = std::find(g_topLevels.begin(), g_topLevels.end(), handle);
  // Moves the handle to the end, which is the top, and keeps the order of the rest: raising A in
  // A, B, C gives B, C, A.
  if (it != g_topLevels.end()) std::rotate(it, it + 1, g_topLevels.end());
}

bool IsDescendantOf(HWND window, HWND ancestor) {
  // A window counts as its own descendant. The walk follows the parent handle whatever the style,
  // so it also climbs from a popup to its parent.
  for (WindowRef w = FindWindow(window); w; w = FindWindow(w->parent))
    if (w->handle == ancestor) return true;
  return false;
}

HWND TopLevelOf(HWND window) {
  WindowRef w = FindWindow(window);
  // Unlike IsDescendantOf, this stops at the first window without WS_CHILD, even if that one has a
  // parent.
  while (w && (w->style & WS_CHILD) && w->parent) {
    WindowRef parent = FindWindow(w->parent);
    if (!parent) break;
    w = parent;
  }
  return w ? w->handle : nullptr;
}

}  // namespace vorlix
