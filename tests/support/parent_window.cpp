/*
 * Reuses a window class the process already has under the given name and registers it otherwise,
 * then creates the window.
 */
#include "tests/support/parent_window.h"

HWND CreateParentWindow(const char* className, WNDPROC procedure, int width, int height, DWORD style) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA known{};
  // A class found here keeps the procedure it was first registered with; `procedure` is then
  // ignored.
  if (!GetClassInfoA(instance, className, &known)) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    if (!RegisterClassA(&wc)) return nullptr;
  }
  return CreateWindowExA(0, className, "parent", style, 0, 0, width, height, nullptr, nullptr, instance, nullptr);
}
