// Kiosk shows, for shop windows and waiting rooms, where the people passing
// by must not be able to end or derail the show: keys, clicks and the wheel
// do nothing, the cursor stays hidden, the show advances by itself and
// loops, and only the key combination its author chose ends it (the window
// manager's own close still does, as the one way an owner of the machine
// has without the keyboard). A kiosk show is marked in the payload's
// extension block, which players from before it never read: they play it as
// the ordinary looping show its header describes.
#pragma once

#include "slide_show.h"
#include "windows.h"

bool SlideIsKiosk(const SlideShow* show);

// The combination that ends the show (KEYS_ bits and a virtual key).
uint32_t SlideKioskExit(const SlideShow* show);

// Creation and destruction of the slideshow window: a kiosk show is made to
// advance and loop, its cursor is hidden for its whole length and given
// back at its end, and its view's transitions are not ended by input.
void SlideKioskStart(SlideShow* show);
void SlideKioskStop(SlideShow* show);

// A key pressed in a kiosk show (WM_KEYDOWN or WM_SYSKEYDOWN, with its
// lParam): the exit combination ends the show, any other key nothing.
void SlideKioskKey(HWND window, SlideShow* show, WPARAM key, LPARAM lParam);
