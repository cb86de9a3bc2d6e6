// The process start-up guards on Windows. A GUI process starts without
// standard streams, and writes to them fail harmlessly; there is no broken
// pipe signal; and a request to end the program reaches it as WM_CLOSE to
// its window (Task Manager's End task) or as the session's end, both of
// which the window already answers. So there is nothing to do here.
#include "process_start.h"

void ProcessOpenStandardStreams() {}
void ProcessIgnoreBrokenPipe() {}
void ProcessHoldEndRequests() {}
bool ProcessOnEndRequest(void (*)(void*), void*) { return true; }
