// The one way a picture changes: SlideGoTo. Keys, wheel, clicks and the
// auto-advance timer only choose a request kind; the go-to works out the next
// entry, ends or wraps the show at its ends, reads and decodes the picture,
// fits a windowed show's window, hands the picture to the view (through a
// transition when the show has them) and arms the timer for the next step.
#pragma once

#include <cstdint>

#include "slide_show.h"
#include "windows.h"

// Request kinds. Any other value reloads the picture on screen.
enum : int32_t {
  GOTO_PREVIOUS = 0,         // one back, through the shuffled order
  GOTO_NEXT = 1,             // one forward, through the shuffled order
  GOTO_FIRST = 2,            // entry 0
  GOTO_LAST = 3,             // the last entry
  GOTO_PREVIOUS_STORED = 4,  // one back in stored order
  GOTO_NEXT_STORED = 5,      // one forward in stored order
};

// Where a request leads from the show as it stands, without changing it.
struct SlideStep {
  int32_t index;      // -1: the show ends here; else an entry, or a position of the order
  bool throughOrder;  // `index` is a position of the shuffled order
  bool wraps;         // a looping show wrapped around (the order is then drawn anew)
};
SlideStep SlideNextStep(const SlideShow* show, int32_t kind);

// Wait before the next picture after one that cannot be decoded.
constexpr UINT SLIDE_RETRY_MS = 10;
// Wait before the next picture when a paused show is resumed.
constexpr UINT SLIDE_RESUME_MS = 100;

// The record comes from the window's user data; nothing happens without one.
void SlideGoTo(HWND window, int32_t kind);
// The same, asked for by a wheel turn (the wheel's rule: slide_show.h).
void SlideGoToByWheel(HWND window, int32_t kind);
