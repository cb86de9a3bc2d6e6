// Kernel handles of every kind (threads, files) come from one counter, so a
// handle names one object whatever kind it is, and CloseHandle can ask each
// kind in turn whether the handle is one of its own.
#pragma once

#include "windows.h"

namespace vorlix {

// A handle value never given out before (never null or INVALID_HANDLE_VALUE).
HANDLE NewKernelHandle();

enum class HandleClose {
  notMine,  // not a handle of this kind: nothing was touched
  closed,
  failed,   // the handle is gone, but the close reported an error (last error set)
};
HandleClose CloseThreadHandle(HANDLE handle);
HandleClose CloseFileHandle(HANDLE handle);

}  // namespace vorlix
