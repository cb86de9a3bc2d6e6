// Window fitting for windowed shows. The window, frame included, always
// fits in the screen's work area: a fixed size keeps its size for every
// picture (brought within the work area once, so no sum below can overflow
// and no window is larger than could be seen), and a window fitted to a
// picture larger than the work area takes the picture's shape at the largest
// size that fits. The centre is worked out from the client size, as shows
// have always been placed, so a framed window sits half a border right of
// and below the exact centre; where that would push the frame past the work
// area's edge, the window is moved back inside.
#include "slide_fit.h"

#include <algorithm>
#include <cstdint>

namespace {

RECT WorkArea(int screenWidth, int screenHeight) {
  RECT work{0, 0, screenWidth, screenHeight};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) || work.right <= work.left || work.bottom <= work.top)
    work = RECT{0, 0, screenWidth, screenHeight};
  return work;
}

// A picture's size brought within room x room, its shape kept; each side at least 1.
void ShrinkToFit(int roomWidth, int roomHeight, int* width, int* height) {
  if (*width <= roomWidth && *height <= roomHeight) return;
  const int64_t w = std::max(*width, 1), h = std::max(*height, 1);
  if (w * roomHeight > h * roomWidth) {
    *width = roomWidth;
    *height = int(std::max<int64_t>(h * roomWidth / w, 1));
  } else {
    *height = roomHeight;
    *width = int(std::max<int64_t>(w * roomHeight / h, 1));
  }
}

// The start of a frame of `size` centred by its client of `client` in
// [low, high), moved back inside where it would reach past either end.
int CentredStart(int low, int high, int client, int size) {
  const int start = low + (high - low - client) / 2;
  return std::max(low, std::min(start, high - size));
}

}  // namespace

void SlideFitWindow(HWND window, const SlideShow* show, int width, int height) {
  if (show->flags & SHOW_FULL_SCREEN) return;
  const RECT work = WorkArea(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  RECT frame{}, client{};
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  const int borderWidth = std::max<int>((frame.right - frame.left) - (client.right - client.left), 0);
  const int borderHeight = std::max<int>((frame.bottom - frame.top) - (client.bottom - client.top), 0);
  // The client sizes whose frame still fits in the work area.
  const int roomWidth = std::max<int>(work.right - work.left - borderWidth, 1);
  const int roomHeight = std::max<int>(work.bottom - work.top - borderHeight, 1);
  if (show->windowMode == 1) {
    ShrinkToFit(roomWidth, roomHeight, &width, &height);
  } else {
    width = std::clamp<int>(show->windowWidth, 0, roomWidth);
    height = std::clamp<int>(show->windowHeight, 0, roomHeight);
  }
  int x = frame.left, y = frame.top;
  if (show->flags & SHOW_CENTER_WINDOW) {
    x = CentredStart(work.left, work.right, width, width + borderWidth);
    y = CentredStart(work.top, work.bottom, height, height + borderHeight);
  }
  MoveWindow(window, x, y, width + borderWidth, height + borderHeight, TRUE);
}
