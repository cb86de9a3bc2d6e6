// What the window manager needs to know about the threads this platform
// started: while one runs, a message may still be posted from it, so an
// empty queue is not the end of the program.
#pragma once

namespace vorlix {

// Threads made by CreateThread whose start routine has not yet returned.
int RunningThreadCount();

}  // namespace vorlix
