// The view's frame path: a picture becomes a window-ready frame, centred in
// the view, and replaces the frame on screen.
#pragma once

#include "view/cbmp.h"

// Builds the frame of `picture` (releasing the picture when `owned`), centres
// it and installs it as the view's frame; with no picture the view's frame
// is dropped. Returns the transition's result, 0 when none ran.
int ShowFrame(CBmp* view, Bitmap* picture, int owned);
