// vorlix-demo: opens a window with a test pattern on whichever screen
// VORLIX_SCREEN names (the desktop by default), so the platform layer can be
// seen at work. On the virtual screen a script can take a snapshot of it.
//   vorlix-demo [--fullscreen] [--seconds N]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pattern.h"

int main(int argc, char** argv) {
  bool fullScreen = false;
  unsigned seconds = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fullscreen") == 0) {
      fullScreen = true;
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = unsigned(std::strtoul(argv[++i], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: vorlix-demo [--fullscreen] [--seconds N]\n");
      return 2;
    }
  }
  HWND window = vorlix::demo::CreateDemoWindow(fullScreen, 40, 40, 640, 480, seconds);
  if (!window) {
    MessageBoxA(nullptr, "The demo window could not be created.", "Error", MB_OK | MB_ICONERROR);
    return 1;
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return int(msg.wParam);
}
