// What the place the program runs in can and cannot do, as facts the code
// above the platform asks instead of knowing which build it is in. Every
// build of the platform answers them: the Linux and web platforms here, the
// Windows build in platform/windows/.
#pragma once

// Whether work can run on a thread of its own beside the interface thread.
// A page opened from a file has none: there, CreateThread runs the work to
// its end before it returns, and nothing gains by handing work to a thread.
bool PlaceHasThreads();
