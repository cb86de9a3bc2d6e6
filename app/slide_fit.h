// Fitting a windowed show's window to the picture about to be shown.
#pragma once

#include "slide_show.h"
#include "windows.h"

// Gives the window a client area of the picture's size (window mode 1) or
// the show's fixed size, centred on the screen, or the whole screen when the
// picture is at least as wide or as tall as the screen. Full-screen shows
// are left alone.
void SlideFitWindow(HWND window, const SlideShow* show, int width, int height);
