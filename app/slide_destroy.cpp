// The end of the slideshow window. Closing goes through SlideEnd, so a close
// that arrives during a picture change waits for it. The destroy handler
// puts back what the show changed and releases what it holds, then posts the
// quit message with the show's exit code, 1.
#include <cstdlib>

#include "music_player.h"
#include "payload_reader.h"
#include "slide_change.h"
#include "slide_handlers.h"
#include "slide_help.h"
#include "slide_kiosk.h"
#include "slide_prefetch.h"
#include "slide_window.h"

LRESULT SlideOnClose(HWND window, UINT, WPARAM, LPARAM) {
  SlideEnd(window);
  return 0;
}

// The view is destroyed after this handler, with its parent; it is cut off
// from the record, the caption style and the font first, since they go here.
LRESULT SlideOnDestroy(HWND window, UINT, WPARAM, LPARAM) {
  SlideShow* show = SlideFromWindow(window);
  if (!show) return 0;
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, show->savedScreenSaver, nullptr, SPIF_UPDATEINIFILE);
  CBmpSetCursorHideDelay(show->view, 0);
  SlideKioskStop(show);
  KillTimer(window, ID_SLIDE_TIMER);
  SlidePrefetchStop(show);
  show->timerId = 0;
  show->state = SLIDE_STATE_DECODING;
  free(show->order);
  show->order = nullptr;
  PayloadRelease(show);
  MusicPlayerDelete(show->music);
  show->music = nullptr;
  CBmpSetNotify(show->view, nullptr, nullptr);
  CBmpSetCaption(show->view, nullptr, nullptr, nullptr);
  SlideHelpStop(show);
  if (show->font) DeleteObject(show->font);
  show->font = nullptr;
  PostQuitMessage(1);
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  free(show);
  return 0;
}
