// The player's process entry: the dither tables, the show read out of our own
// file (music extracted on the way), the slideshow window, the message loop,
// and the music file removed again.
// It takes no command line. Every way out, the normal end included, exits
// with 1: the slideshow window posts its quit message with that code.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/cube_palette.h"
#include "music_extract.h"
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

// A request from outside to end the program (a signal on Linux) closes the
// show's window, as Task Manager's End task does on Windows, so the show
// ends the way it always does.
void CloseShow(void* window) { PostMessageA(static_cast<HWND>(window), WM_CLOSE, 0, 0); }

}  // namespace

int main() {
  // Before any file or connection takes a closed standard descriptor's
  // number; and the trace line below must not end a show whose output
  // nobody reads. End requests wait until the window can take them.
  ProcessOpenStandardStreams();
  ProcessIgnoreBrokenPipe();
  ProcessHoldEndRequests();
  if (!DitherInit(6, 6, 6)) return EXIT_SHOW;
  slideInstance = GetModuleHandleA(nullptr);
  SlideShow* show = ReadShow();
  if (!show) {
    DitherFree();
    return EXIT_SHOW;
  }
  // The record goes with the window; the music file is removed when the
  // loop has ended, however the show ended.
  WCHAR music[SHOW_PATH_SIZE];
  memcpy(music, show->musicPath, sizeof music);
  fputs("before\n", stdout);
  fflush(stdout);
  // Without a window nothing could end the loop: a failed start ends here.
  HWND window = SlideCreate(show);
  if (!window) {
    MusicRemove(music);
    DitherFree();
    return EXIT_SHOW;
  }
  ProcessOnEndRequest(CloseShow, window);
  ShowWindow(window, SW_SHOWDEFAULT);
  const int code = RunMessageLoop();
  MusicRemove(music);
  DitherFree();
  return code;
}
