// The demo's window and test pattern: colour bars, a grey ramp and a few
// lines of text, drawn only through the platform's Win32 services, so the
// same picture appears on the virtual screen and on the desktop. The test
// that compares the two screens draws it too.
#pragma once

#include "windows.h"

namespace vorlix::demo {

// The eight colour bars, left to right.
constexpr COLORREF kBars[8] = {RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 255, 255), RGB(0, 255, 0),
                               RGB(255, 0, 255),   RGB(255, 0, 0),   RGB(0, 0, 255),   RGB(0, 0, 0)};
constexpr COLORREF kPanel = RGB(0, 0, 128);

// Draws the pattern over `client` (the bars take the top 60 %, the ramp the
// next 15 %, the text panel the rest).
void DrawTestPattern(HDC dc, const RECT& client);

// The demo window: a full-screen pop-up, or a framed window of the given
// client-ish size. Escape or a left click closes it, and so does the timer
// after `seconds` (0: never); closing ends the message loop with code 0.
HWND CreateDemoWindow(bool fullScreen, int x, int y, int width, int height, UINT seconds);

}  // namespace vorlix::demo
