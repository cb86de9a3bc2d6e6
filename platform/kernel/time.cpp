// Ticks and sleeping follow the screen's clock: on the virtual screen time
// is virtual, so delays and animations run in virtual time like the timers.
#include "screen/screen.h"
#include "windows.h"

DWORD GetTickCount() { return DWORD(vorlix::CurrentScreen().now()); }

void Sleep(DWORD milliseconds) { vorlix::CurrentScreen().sleep(milliseconds); }
