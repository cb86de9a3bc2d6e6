// The view benches' stage: a full-screen parent with one view filling it, on
// a fresh virtual screen, with the dither tables the view draws through.
#pragma once

#include "display/cube_palette.h"
#include "screen/virtual/virtual_screen.h"
#include "view/cbmp.h"

namespace benchview {

inline LRESULT CALLBACK StageParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

struct Stage {
  HWND parent = nullptr;
  HWND view = nullptr;

  // `frameMode` puts the view in frame mode (the path moving pictures take).
  Stage(int width, int height, int depth, bool frameMode = false) {
    vorlix::UseVirtualScreen(width, height, depth);
    DitherInit(6, 6, 6);
    WNDCLASSA wc{};
    wc.lpfnWndProc = StageParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BenchParent";
    WNDCLASSA known{};
    if (!GetClassInfoA(wc.hInstance, wc.lpszClassName, &known)) RegisterClassA(&wc);
    parent = CreateWindowExA(0, wc.lpszClassName, "bench", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                             nullptr, wc.hInstance, nullptr);
    view = CBmpCreate(wc.hInstance, parent, WS_VISIBLE, RGB(0, 0, 0), nullptr);
    if (frameMode) CBmpSetRenderMode(view, CBMP_RENDER_FRAME, 0);
    MoveWindow(view, 0, 0, width, height, TRUE);
    Pump();
  }
  ~Stage() {
    DestroyWindow(parent);
    Pump();
    DitherFree();
  }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
};

}  // namespace benchview
