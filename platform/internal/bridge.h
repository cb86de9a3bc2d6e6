// The few calls between the window manager and the drawing code. The window
// manager owns windows, their surfaces and their visible and update regions;
// GDI owns device contexts and everything drawn through them.
#pragma once

#include "region.h"
#include "surface.h"
#include "win32/types.h"

namespace vorlix {

// ---- implemented by GDI, called by the window manager -----------------------

// A device context drawing into `surface`. `origin` is where the window's
// client (0, 0) lies on the surface; `clip` is in surface coordinates and
// already holds the visible region (and, for a paint DC, the update region).
// `window` is the owner (null for the screen DC).
HDC DcCreateForSurface(HWND window, Surface* surface, POINT origin, const Region& clip);
// Ends a device context made by DcCreateForSurface.
void DcDestroy(HDC dc);
// Maps a colour to the pixel value of a surface of the given depth (for 8 bits,
// the nearest colour of the current system palette).
uint32_t DcColourToPixel(const Surface& surface, COLORREF colour);

// ---- implemented by the window manager, called by GDI -----------------------

struct ScreenFacts {
  int width;
  int height;
  int bitsPerPixel;  // 8 = a palette device with a 256-entry system palette
};
ScreenFacts ScreenGetFacts();
// How much larger than its logical size text is drawn: the desktop's scale
// for HiDPI screens (2 on a 200 % screen), 1 where none is set.
double ScreenTextScale();
// Presents everything drawn so far (GdiFlush).
void ScreenFlush();
// The system palette changed: 8-bit screens must show their surfaces anew.
void ScreenSystemPaletteChanged();
// True when `window` belongs to the active top-level window, whose palette is
// realised in the foreground.
bool WindowIsForeground(HWND window);

// ---- the system palette, kept by GDI ------------------------------------------
// The 256 colours an 8-bit screen currently shows.
const PALETTEENTRY* SystemPaletteEntries();

}  // namespace vorlix
