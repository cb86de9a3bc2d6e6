// The order of the steps is the player's start-up order: the tables come
// before the payload is read, and a start that fails releases what it made.
#include "slide_start.h"

#include <cstdlib>

#include "display/cube_palette.h"
#include "message_loop_end.h"
#include "payload_own.h"
#include "payload_reader.h"
#include "place_facts.h"
#include "slide_prefetch.h"
#include "slide_window.h"

namespace {

void ReleaseRecord(SlideShow* show) {
  SlidePrefetchStop(show);
  PayloadRelease(show);
  free(show);
}

// A new record read as the options say, or null; a failed read leaves nothing.
SlideShow* ReadRecord(const SlideStartOptions& options) {
  auto* show = static_cast<SlideShow*>(calloc(1, sizeof(SlideShow)));
  if (!show) return nullptr;
  const int result = options.payload ? PayloadRead(show, options.payload, 0, nullptr, nullptr, nullptr)
                                     : PayloadReadOwn(show);
  if (result != PAYLOAD_OK) {
    ReleaseRecord(show);
    return nullptr;
  }
  return show;
}

// The quit message's code; or, when nothing can happen any more, the code
// that says so (message_loop_end.h). The window's end would never come then,
// so the loop ends it, as any other end does: the worker stopped, the screen
// given back, the show and its view released.
int RunMessageLoop(HWND window) {
  MSG message{};
  BOOL got;
  while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  const int code = MessageLoopExitCode(got, message);
  if (got < 0 && IsWindow(window)) DestroyWindow(window);
  return code;
}

}  // namespace

int SlideStart(const SlideStartOptions& options, SlideStarted* started) {
  *started = SlideStarted{};
  if (options.show) started->file = options.show->file;
  if (!DitherInit(6, 6, 6)) {
    if (options.show) ReleaseRecord(options.show);
    return SLIDE_START_NO_TABLES;
  }
  slideInstance = GetModuleHandleA(nullptr);
  SlideShow* show = options.show ? options.show : ReadRecord(options);
  if (!show) {
    DitherFree();
    return SLIDE_START_NO_SHOW;
  }
  started->file = show->file;
  if (options.beforeWindow) options.beforeWindow(show, options.context);
  // The first picture decodes while the screen opens and the window is made.
  SlidePrefetchFirst(show);
  if (!PlaceOpenScreen()) {
    ReleaseRecord(show);
    DitherFree();
    return SLIDE_START_NO_SCREEN;
  }
  // The window takes the record; a failed start has released it.
  started->window = SlideCreate(show);
  if (!started->window) {
    DitherFree();
    return SLIDE_START_NO_WINDOW;
  }
  if (options.windowMade) options.windowMade(started->window, options.context);
  ShowWindow(started->window, SW_SHOWDEFAULT);
  if (!options.runLoop) return SLIDE_START_OK;
  started->quitCode = RunMessageLoop(started->window);
  DitherFree();
  return SLIDE_START_OK;
}

void SlideStop(HWND window) {
  if (IsWindow(window)) DestroyWindow(window);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  DitherFree();
}
