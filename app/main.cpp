// The player's process entry: the dither tables, the show read out of our own
// file (music extracted on the way), the slideshow window, the message loop.
// It takes no command line. Every way out, the normal end included, exits
// with 1: the slideshow window posts its quit message with that code.
#include <cstdio>
#include <cstdlib>

#include "display/cube_palette.h"
#include "payload_own.h"
#include "payload_reader.h"
#include "process_start.h"
#include "slide_show.h"
#include "slide_window.h"
#include "windows.h"

namespace {

constexpr int EXIT_SHOW = 1;

// The show, or null when it cannot be read; the reader has said nothing.
SlideShow* ReadShow() {
  auto* show = static_cast<SlideShow*>(calloc(1, sizeof(SlideShow)));
  if (!show) return nullptr;
  if (PayloadReadOwn(show) != PAYLOAD_OK) {
    free(show);
    return nullptr;
  }
  return show;
}

int RunMessageLoop() {
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return int(message.wParam);
}

}  // namespace

int main() {
  // Before any file or connection takes a closed standard descriptor's
  // number; and the trace line below must not end a show whose output
  // nobody reads.
  ProcessOpenStandardStreams();
  ProcessIgnoreBrokenPipe();
  if (!DitherInit(6, 6, 6)) return EXIT_SHOW;
  slideInstance = GetModuleHandleA(nullptr);
  SlideShow* show = ReadShow();
  if (!show) {
    DitherFree();
    return EXIT_SHOW;
  }
  fputs("before\n", stdout);
  fflush(stdout);
  // Without a window nothing could end the loop: a failed start ends here.
  HWND window = SlideCreate(show);
  if (!window) {
    DitherFree();
    return EXIT_SHOW;
  }
  ShowWindow(window, SW_SHOWDEFAULT);
  const int code = RunMessageLoop();
  DitherFree();
  return code;
}
