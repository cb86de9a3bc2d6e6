// Ending the show safely. A show ends by destroying its window, which
// releases the SlideShow record; but a go-to can be running underneath
// (a transition pumps messages, so keys, timer ticks and close requests are
// handled in the middle of a picture change). An end asked for then is put
// off until the outermost go-to has returned, so that the window, the view
// and the record outlive everything that still uses them.
#pragma once

#include "windows.h"

// Destroys the window now, or marks it to be destroyed when the running
// go-to returns.
void SlideEnd(HWND window);

// Brackets one go-to. Leaving the outermost one carries out a pending end;
// after that the caller must not touch the record. Returns true when the
// window was destroyed.
void SlideGoToEnter();
bool SlideGoToLeave(HWND window);

// Whether a go-to is running now, and whether an end has been put off
// until it returns.
bool SlideGoToRunning();
bool SlideEndPending();
