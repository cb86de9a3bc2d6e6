// Mouse interaction: the view reports buttons to its owner through the
// notification callback and hides the mouse cursor after a pause without
// movement, with one one-shot timer and a balanced use of ShowCursor.
#pragma once

#include "view/cbmp.h"

// The mouse messages of the window procedure, position in client pixels.
void ViewMouse(CBmp* view, UINT message, int x, int y);
// Timer VIEW_HIDE_TIMER fired: hide the cursor.
void ViewHideTimer(CBmp* view);
// Stops the countdown for now and shows the cursor if the view hid it.
void CursorShow(CBmp* view);
// Starts the countdown again when hiding is on and it is not running.
void CursorRestart(CBmp* view);
// Calls the owner's callback, if any, with code and position. Owners post
// what they do about a click rather than do it inside the callback; should a
// callback destroy the view anyway, this returns false and the caller stops.
bool ViewNotify(CBmp* view, int code, int x, int y);
