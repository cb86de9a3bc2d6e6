// vorlix-demo: opens a window with a test pattern on whichever screen
// VORLIX_SCREEN names (the desktop by default), so the platform layer can be
// seen at work. On the virtual screen a script can take a snapshot of it.
//   vorlix-demo [--fullscreen] [--seconds N]
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "message_loop_end.h"
#include "place_facts.h"
#include "pattern.h"

namespace {

const char USAGE[] = "usage: vorlix-demo [--fullscreen] [--seconds N]\n";

// A whole number of seconds from 1 to a day; anything else is a usage error.
bool ParseSeconds(const char* text, unsigned* seconds) {
  char* end = nullptr;
  errno = 0;
  unsigned long value = std::strtoul(text, &end, 10);
  if (*text < '0' || *text > '9' || *end != '\0' || errno != 0 || value < 1 || value > 86400) return false;
  *seconds = unsigned(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool fullScreen = false;
  unsigned seconds = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(USAGE, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--fullscreen") == 0) {
      fullScreen = true;
    } else if (std::strcmp(argv[i], "--seconds") == 0) {
      if (i + 1 >= argc || !ParseSeconds(argv[i + 1], &seconds)) {
        std::fprintf(stderr, "vorlix-demo: --seconds needs a whole number of seconds from 1 to 86400\n%s", USAGE);
        return 2;
      }
      ++i;
    } else {
      std::fprintf(stderr, "vorlix-demo: unknown argument %s\n%s", argv[i], USAGE);
      return 2;
    }
  }
  if (!PlaceOpenScreen()) return 2;
  HWND window = vorlix::demo::CreateDemoWindow(fullScreen, 40, 40, 640, 480, seconds);
  if (!window) {
    MessageBoxA(nullptr, "The demo window could not be created.", "Error", MB_OK | MB_ICONERROR);
    return 1;
  }
  MSG msg;
  BOOL got;
  while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return MessageLoopExitCode(got, msg);
}
