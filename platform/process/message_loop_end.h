// How every program of ours ends its message loop. GetMessageA returns the
// quit message (0), or fails (-1). On Win32 it fails only for a bad window
// or filter; our window system also fails it, with ERROR_POSSIBLE_DEADLOCK,
// where Win32 would wait for ever: nothing could ever arrive any more (no
// timer, no input to come, nothing posted, no thread that could post). A
// program then ends with EXIT_NOTHING_CAN_HAPPEN and says so, rather than
// hang; the library itself never ends the process.
#pragma once

#include <cstdio>

#include "windows.h"

constexpr int EXIT_NOTHING_CAN_HAPPEN = 3;

// The exit code of a program whose loop ended with `got` (the last result of
// GetMessageA) and `last` (the message it filled): the quit message's code,
// or, after a failure, EXIT_NOTHING_CAN_HAPPEN with a line on standard error.
inline int MessageLoopExitCode(BOOL got, const MSG& last) {
  if (got >= 0) return int(last.wParam);
  if (GetLastError() == ERROR_POSSIBLE_DEADLOCK)
    std::fputs("vorlix: nothing can happen any more (no timer, no input, no posted message); exiting with code 3\n",
               stderr);
  else
    std::fprintf(stderr, "vorlix: the message loop failed (error %lu); exiting with code 3\n",
                 static_cast<unsigned long>(GetLastError()));
  std::fflush(stderr);
  return EXIT_NOTHING_CAN_HAPPEN;
}
