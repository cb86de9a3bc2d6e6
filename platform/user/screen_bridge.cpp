// What the drawing code asks of the window manager: the screen's facts,
// presenting what it drew, a palette change, and which window is in front.
#include "user/window_manager.h"

namespace vorlix {

ScreenFacts ScreenGetFacts() { return CurrentScreen().facts(); }

// Text made before any screen exists is not on a desktop: it keeps its size.
double ScreenTextScale() {
  Screen* screen = ExistingScreen();
  return screen ? screen->textScale() : 1.0;
}

void ScreenFlush() { PresentAll(); }

void ScreenSystemPaletteChanged() { CurrentScreen().paletteChanged(); }

bool WindowIsForeground(HWND window) {
  HWND active = GetActiveWindow();
  return active && TopLevelOf(window) == active;
}

}  // namespace vorlix
