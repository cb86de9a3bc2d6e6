// A window procedure that records what it receives, and a fixture that puts
// a fresh virtual screen in place for each test. Tests compare the record
// with tables of expected messages.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "internal/user_bridge.h"
#include "screen/virtual/virtual_screen.h"
#include "windows.h"

namespace vorlix::testing {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

// Per-window handlers; a message without one goes to DefWindowProcA.
using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
inline std::map<std::pair<HWND, UINT>, Handler>& Handlers() {
  static std::map<std::pair<HWND, UINT>, Handler> handlers;
  return handlers;
}
// Handlers for the next window created, installed before its WM_CREATE.
inline std::map<UINT, Handler>& NextHandlers() {
  static std::map<UINT, Handler> handlers;
  return handlers;
}

inline LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back(Received{window, message, wParam, lParam});
  if (message == WM_NCCREATE) {
    for (auto& [m, h] : NextHandlers()) Handlers()[{window, m}] = h;
    NextHandlers().clear();
  }
  auto it = Handlers().find({window, message});
  if (it != Handlers().end()) {
    Handler h = it->second;  // the handler may replace itself
    return h(window, message, wParam, lParam);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The messages of the log, only those in `keep`, optionally for one window.
inline std::vector<UINT> Seen(const std::vector<UINT>& keep, HWND window = nullptr) {
  std::vector<UINT> out;
  for (const Received& r : Log())
    if ((!window || r.window == window) && std::find(keep.begin(), keep.end(), r.message) != keep.end())
      out.push_back(r.message);
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(640, 480, 32); }
  void TearDown() override {
    ResetWindowManager();
    Handlers().clear();
    NextHandlers().clear();
    Log().clear();
  }

  void Restart(int width, int height, int depth) {
    ResetWindowManager();
    screen = &UseVirtualScreen(width, height, depth);
    Handlers().clear();
    Log().clear();
    static bool registered = false;
    // Kept where exit's clean-up cannot drop them, so leak checks stay quiet.
    static HBRUSH brushes[2];
    if (!registered) {
      int i = 0;
      for (auto [name, style] : {std::pair{"Recorder", UINT(CS_DBLCLKS)}, std::pair{"Plain", UINT(0)}}) {
        brushes[i] = CreateSolidBrush(RGB(0, 0, 255));
        WNDCLASSA wc{};
        wc.style = style;
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = brushes[i++];
        wc.lpszClassName = name;
        RegisterClassA(&wc);
      }
      registered = true;
    }
  }

  HWND Top(DWORD style, RECT r, const char* className = "Recorder") {
    return CreateWindowExA(0, className, "top", style, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  HWND Child(HWND parent, DWORD style, RECT r, const char* className = "Recorder") {
    return CreateWindowExA(0, className, "child", WS_CHILD | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  }

  // Pumps until nothing but waiting is left (no posted message, paint or due timer).
  void Drain() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  InputEvent Mouse(InputEvent::Kind kind, int x, int y, MouseButton b = MouseButton::left) {
    InputEvent e;
    e.kind = kind;
    e.x = x, e.y = y;
    e.button = b;
    return e;
  }
  InputEvent Key(InputEvent::Kind kind, unsigned vk, bool alt = false) {
    InputEvent e;
    e.kind = kind;
    e.virtualKey = vk;
    e.alt = alt;
    return e;
  }

  VirtualScreen* screen = nullptr;
};

}  // namespace vorlix::testing
