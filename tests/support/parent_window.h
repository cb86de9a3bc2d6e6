// The top-level window a test puts on the virtual screen as the parent of
// the control or drawing under test (or as a probe of its own): a pop-up at
// the screen's top left corner, of a class registered on first use, so that
// every test of a suite can make one again after the last was destroyed.
#pragma once

#include "windows.h"

// A window of class `className` (registered with `procedure` when it is not
// yet), `width` x `height`, of `style`; null when it cannot be made.
HWND CreateParentWindow(const char* className, WNDPROC procedure, int width, int height,
                        DWORD style = WS_POPUP | WS_VISIBLE);
