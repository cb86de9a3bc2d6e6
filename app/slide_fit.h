// Fitting a windowed show's window to the picture about to be shown.
#pragma once

#include "slide_show.h"
#include "windows.h"

// Gives the window a client area of the picture's size (window mode 1), or
// the largest of the picture's shape whose frame fits in the work area, or
// the show's fixed size for every picture (any other mode), centred on the
// work area. Full-screen shows are left alone.
void SlideFitWindow(HWND window, const SlideShow* show, int width, int height);
