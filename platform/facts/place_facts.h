// What the place the program runs in can and cannot do, as facts the code
// above the platform asks instead of knowing which build it is in. Every
// build of the platform answers them: the Linux and web platforms here, the
// Windows build in platform/windows/.
#pragma once

// Whether work can run on a thread of its own beside the interface thread.
// A page opened from a file has none: there, CreateThread runs the work to
// its end before it returns, and nothing gains by handing work to a thread.
bool PlaceHasThreads();

// Opens the screen the program's windows go on, as the place names it (on
// Linux and in the page: VORLIX_SCREEN, with VORLIX_SCRIPT and VORLIX_TRACE).
// False after a line on standard error when the place names one that cannot
// be had, a usage error: our programs then end with code 2. Windows has its
// one desktop: true.
bool PlaceOpenScreen();
