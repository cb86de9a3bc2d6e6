// Screen facts and presentation for the drawing code, until the window
// manager and its screens provide them.
#include "internal/bridge.h"

namespace vorlix {

ScreenFacts ScreenGetFacts() { return ScreenFacts{1024, 768, 32}; }
void ScreenFlush() {}
void ScreenSystemPaletteChanged() {}
bool WindowIsForeground(HWND) { return true; }

}  // namespace vorlix
