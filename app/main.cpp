// The player's process entry: the show read out of our own file (music
// extracted on the way) and played through SlideStart, and the music file
// removed again.
// It takes no command line. Every way out, the normal end included, exits
// with 1: the slideshow window posts its quit message with that code. Only
// a show where nothing can happen any more (message_loop_end.h) ends with 3.
#include <cstdio>
#include <cstring>

#include "music_extract.h"
#include "process_start.h"
#include "slide_start.h"
#include "windows.h"

namespace {

constexpr int EXIT_SHOW = 1;
// A screen setting the place cannot give (SLIDE_START_NO_SCREEN).
constexpr int EXIT_USAGE = 2;

// The record goes with the window; the music file is removed when the loop
// has ended, however the show ended.
void BeforeWindow(SlideShow* show, void* context) {
  memcpy(context, show->musicPath, sizeof show->musicPath);
  fputs("before\n", stdout);
  fflush(stdout);
}

// A request from outside to end the program (a signal on Linux) closes the
// show's window, as Task Manager's End task does on Windows, so the show
// ends the way it always does.
void CloseShow(void* window) { PostMessageA(static_cast<HWND>(window), WM_CLOSE, 0, 0); }

void WindowMade(HWND window, void*) { ProcessOnEndRequest(CloseShow, window); }

}  // namespace

int main() {
  // Before any file or connection takes a closed standard descriptor's
  // number; and the trace line below must not end a show whose output
  // nobody reads. End requests wait until the window can take them.
  ProcessOpenStandardStreams();
  ProcessIgnoreBrokenPipe();
  ProcessHoldEndRequests();
  WCHAR music[SHOW_PATH_SIZE] = {};
  SlideStartOptions options;
  options.beforeWindow = BeforeWindow;
  options.windowMade = WindowMade;
  options.context = music;
  SlideStarted started;
  const int result = SlideStart(options, &started);
  MusicRemove(music);
  if (result == SLIDE_START_NO_SCREEN) return EXIT_USAGE;
  return result == SLIDE_START_OK ? started.quitCode : EXIT_SHOW;
}
