// Window fitting for windowed shows. The centre is worked out from the
// client size, so a framed window sits half a border right of and below the
// exact centre, and a window fitted to a screen-sized picture is larger than
// the screen by its borders; shows have always been placed this way. A fixed
// size comes from the show file as it stands, so it is first brought within
// the screen's work area: no sum below can then overflow, and no window is
// made larger than could ever be seen.
#include "slide_fit.h"

#include <algorithm>

namespace {

// The fixed client size, each side from 0 to the work area's.
void FixedSize(const SlideShow* show, int screenWidth, int screenHeight, int* width, int* height) {
  RECT work{0, 0, screenWidth, screenHeight};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) work = RECT{0, 0, screenWidth, screenHeight};
  *width = std::clamp<int>(show->windowWidth, 0, std::max<int>(work.right - work.left, 0));
  *height = std::clamp<int>(show->windowHeight, 0, std::max<int>(work.bottom - work.top, 0));
}

}  // namespace

void SlideFitWindow(HWND window, const SlideShow* show, int width, int height) {
  if (show->flags & SHOW_FULL_SCREEN) return;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT frame{}, client{};
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  const int borderWidth = (frame.right - frame.left) - (client.right - client.left);
  const int borderHeight = (frame.bottom - frame.top) - (client.bottom - client.top);
  int x = frame.left, y = frame.top;
  const bool centre = (show->flags & SHOW_CENTER_WINDOW) != 0;
  if (width < screenWidth && height < screenHeight) {
    if (show->windowMode != 1) FixedSize(show, screenWidth, screenHeight, &width, &height);
    if (centre) {
      x = (screenWidth - width) / 2;
      y = (screenHeight - height) / 2;
    }
  } else {
    if (centre) x = y = 0;
    width = screenWidth;
    height = screenHeight;
  }
  MoveWindow(window, x, y, width + borderWidth, height + borderHeight, TRUE);
}
