// Starting a show in this process the way the player's entry starts it: the
// process-wide dither tables, the show read into a new zero-filled record (or
// a record read already), the slideshow window shown, and the message loop
// until the show ends, after which the tables are released. The player, the
// video tool, the tests and the benches all start their shows here, so that
// none of them starts one differently from the others.
#pragma once

#include <cstdio>

#include "slide_show.h"
#include "windows.h"

struct SlideStartOptions {
  // The show, as one of three: a record read already, which the window
  // takes; or the payload of `payload` from its first byte, its music
  // skipped; or, with neither, the player's own executable, its music
  // extracted (PayloadReadOwn).
  SlideShow* show = nullptr;
  FILE* payload = nullptr;
  // The record just before the window takes it.
  void (*beforeWindow)(SlideShow* show, void* context) = nullptr;
  // The window once it is made, before it is shown and the loop runs.
  void (*windowMade)(HWND window, void* context) = nullptr;
  void* context = nullptr;  // handed to beforeWindow and windowMade
  // Run the message loop until the show ends. Without it SlideStart returns
  // with the window for the caller to drive, and SlideStop ends the show.
  bool runLoop = true;
};

enum SlideStartResult : int {
  SLIDE_START_OK = 0,         // the show has run to its end; without runLoop, its window is made
  SLIDE_START_NO_TABLES = 1,  // the dither tables could not be built
  SLIDE_START_NO_SHOW = 2,    // no memory for the record, or the payload could not be read
  SLIDE_START_NO_WINDOW = 3,  // SlideCreate failed, after its message box
  SLIDE_START_NO_SCREEN = 4,  // the place names a screen it cannot give, after a line saying so (PlaceOpenScreen)
};

struct SlideStarted {
  HWND window = nullptr;  // may be destroyed already: the first request can end a show
  FILE* file = nullptr;   // the payload's file: the show leaves it open, for its caller to close
  // The code of the quit message that ended the loop, or 3 when nothing
  // could happen any more (message_loop_end.h).
  int quitCode = 0;
};

// Starts the show as the options say; `started` is filled as far as the
// start went. Every result but SLIDE_START_OK without runLoop leaves the
// tables released and the record gone.
int SlideStart(const SlideStartOptions& options, SlideStarted* started);

// Ends a show started without its loop: destroys the window when it is still
// there, drops the messages left over and releases the tables.
void SlideStop(HWND window);
