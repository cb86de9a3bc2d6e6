// Calls into the window manager for the platform's own tests and tools:
// state that Win32 does not let a program read, and a way back to a clean
// start between tests.
#pragma once

#include "internal/region.h"
#include "win32/types.h"

namespace vorlix {

// The window's update region in client coordinates; false for a stale handle.
bool WindowUpdateRegion(HWND window, Region& region);
// ShowCursor's counter: the cursor shows while it is 0 or more.
int CursorCount();
// Destroys every window and empties this thread's queue and timers.
void ResetWindowManager();

}  // namespace vorlix
