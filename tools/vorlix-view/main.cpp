// vorlix-view: one window with one image view, so that a person can look at
// what the view draws. Left and Right change pictures, the scroll bars work
// in the zoom modes, Escape quits. On the virtual screen with a script
// (VORLIX_SCREEN, VORLIX_SCRIPT) it renders headless to PNG snapshots.
//
//   vorlix-view [--fullscreen] [--fit 0..4] [--frame] [--smooth enlarge|reduce|both]
//               [--gamma G] [--background RRGGBB] [--caption TEXT] [--font FACE]
//               [--font-height H] [--position 0..8] PICTURE...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/cube_palette.h"
#include "image/jpeg_load.h"
#include "message_loop_end.h"
#include "number_text.h"
#include "place_facts.h"
#include "process_start.h"
#include "view/caption.h"
#include "view/cbmp.h"
#include "windows.h"

namespace {

struct Options {
  bool fullScreen = false;
  int fitMode = FitWindow;
  bool frameMode = false;
  bool smoothEnlarge = false;
  bool smoothReduce = false;
  double gamma = 1.0;
  COLORREF background = RGB(0, 0, 0);
  std::string caption;
  CaptionStyle style{};
  std::vector<std::string> pictures;
};

// Lives in main and outlasts the window, which keeps only a pointer to it. `current` must stay
// below the number of pictures whenever ShowPicture runs.
struct Viewer {
  Options options;
  HWND view = nullptr;
  HFONT font = nullptr;
  size_t current = 0;
};

const char kUsage[] =
    "usage: vorlix-view [--fullscreen] [--fit 0..4] [--frame] [--smooth enlarge|reduce|both]\n"
    "                   [--gamma G] [--background RRGGBB] [--caption TEXT] [--font FACE]\n"
    "                   [--font-height H] [--position 0..8] PICTURE...\n";

// COLORREF keeps red in its low byte, the reverse of the text: FF8000 becomes RGB(255, 128, 0),
// stored as 0x0080FF. `out` is untouched on failure.
bool ParseColour(const char* text, COLORREF& out) {
  if (std::strlen(text) != 6) return false;
  char* end = nullptr;
  const unsigned long rgb = std::strtoul(text, &end, 16);
  if (*end) return false;
  out = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return true;
}

bool ParseSmooth(const char* text, Options& o) {
  const std::string s = text;
  if (s != "enlarge" && s != "reduce" && s != "both") return false;
  // Each flag is set unless the other direction was named alone, so "both" sets the two. Both are
  // written every time, so a later --smooth replaces an earlier one.
  o.smoothEnlarge = s != "reduce";
  o.smoothReduce = s != "enlarge";
  return true;
}

// One option with its value; false on a bad value.
bool ParseValue(const std::string& name, const char* value, Options& o) {
  if (name == "--fit") return ParseInt(value, 0, 4, &o.fitMode);
  if (name == "--smooth") return ParseSmooth(value, o);
  if (name == "--background") return ParseColour(value, o.background);
  if (name == "--caption") return o.caption = value, true;
  if (name == "--position") return ParseInt(value, 0, 8, &o.style.position);
  if (name == "--font-height") return ParseInt(value, -1000, 1000, &o.style.height);
  if (name == "--font") {
    // A longer name is cut to fit the field and still terminated.
    std::snprintf(o.style.faceName, sizeof o.style.faceName, "%s", value);
    return true;
  }
  if (name == "--gamma") {
    char* end = nullptr;
    o.gamma = std::strtod(value, &end);
    // Refuses empty text and trailing characters such as "1.5x"; "nan" parses but fails the range
    // comparisons. `o.gamma` is already overwritten by then, which does no harm because the caller
    // gives up on false.
    return *value && !*end && o.gamma >= 0.0 && o.gamma <= 10.0;
  }
  return false;
}

// Returns 0, or the exit code of a usage error.
int ParseArguments(int argc, char** argv, Options& o) {
  // Set before the loop so that the options can override them; the other style fields start at
  // zero.
  std::snprintf(o.style.faceName, sizeof o.style.faceName, "%s", "Courier");
  o.style.height = -13;
  o.style.textColour = RGB(255, 255, 255);
  o.style.transparent = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      // Takes effect as soon as it is reached, so a bad option earlier on the line is reported
      // instead.
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (arg == "--fullscreen") {
      o.fullScreen = true;
    } else if (arg == "--frame") {
      o.frameMode = true;
    } else if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
      // A lone "-" does not come here and counts as a picture. A new option with a value needs its
      // name in this list and a branch in ParseValue; listed here alone, it would be reported as a
      // bad value.
      static const char* const withValue[] = {"--fit", "--smooth", "--background", "--caption", "--position",
                                              "--font-height", "--font", "--gamma"};
      bool known = false;
      for (const char* name : withValue) known = known || arg == name;
      if (!known) {
        std::fprintf(stderr, "vorlix-view: unknown option %s\n%s", arg.c_str(), kUsage);
        return 2;
      }
      // The next argument is taken as the value even if it starts with a dash, which is what lets
      // "--font-height -20" work.
      if (i + 1 >= argc || !ParseValue(arg, argv[i + 1], o)) {
        std::fprintf(stderr, "vorlix-view: bad or missing value for %s\n%s", arg.c_str(), kUsage);
        return 2;
      }
      ++i;
    } else {
      o.pictures.push_back(arg);
    }
  }
  if (o.pictures.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return 0;
}

// Decodes one picture into a heap record the view will own; null on failure.
Bitmap* LoadPicture(const std::string& path, bool bottomUp) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "vorlix-view: cannot open %s\n", path.c_str());
    return nullptr;
  }
  Bitmap* picture = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));
  if (!picture) return nullptr;
  const uint16_t result = JpegLoad(file, picture, bottomUp ? 1 : 0);
  std::fclose(file);
  if (result != IMG_OK) {
    std::fprintf(stderr, "vorlix-view: %s is not a picture the player can show (code %u)\n", path.c_str(),
                 unsigned(result));
    ViewReleasePicture(picture);
    return nullptr;
  }
  return picture;
}

// The title changes even when the picture fails to load; the view is then handed null. Frame mode
// asks the decoder for bottom-up rows.
void ShowPicture(HWND window, Viewer& v) {
  const std::string& path = v.options.pictures[v.current];
  SetWindowTextA(window, path.c_str());
  Bitmap* picture = LoadPicture(path, v.options.frameMode);
  CBmpSetCaption(v.view, v.options.caption.c_str(), v.font, &v.options.style);
  CBmpSetGamma(v.view, v.options.gamma);
  CBmpSetBitmap(v.view, picture, 1, 1);
}

void Step(HWND window, Viewer& v, int direction) {
  const size_t count = v.options.pictures.size();
  // Going back adds count - 1 instead of subtracting one, since size_t cannot go below zero. With
  // three pictures, back from 0 is (0 + 3 + 2) % 3 = 2, and forward from 2 is (2 + 3 + 1) % 3 = 0.
  v.current = (v.current + count + (direction > 0 ? 1 : count - 1)) % count;
  ShowPicture(window, v);
}

void OnCreate(HWND window, Viewer& v) {
  // Stored first, so that messages arriving during the rest of the set-up find the viewer.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&v));
  v.font = CreateCaptionFont(&v.options.style);
  v.view = CBmpCreate(GetModuleHandleA(nullptr), window, WS_VISIBLE, v.options.background, nullptr);
  // Frame mode outranks smooth reducing when both are asked for; smooth enlarging is passed
  // separately and combines with either.
  const int mode = v.options.frameMode ? 1 : v.options.smoothReduce ? 2 : 0;
  CBmpSetRenderMode(v.view, mode, v.options.smoothEnlarge ? 1 : 0);
  CBmpSetFitMode(v.view, v.options.fitMode);
  RECT client{};
  GetClientRect(window, &client);
  MoveWindow(v.view, 0, 0, client.right, client.bottom, TRUE);
}

// Messages sent before WM_CREATE find no viewer pointer yet, hence the null checks.
LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Viewer* v = reinterpret_cast<Viewer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE:
      OnCreate(window, *static_cast<Viewer*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
      return 0;
    case WM_SIZE:
      if (v && v->view) MoveWindow(v->view, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_KEYDOWN:
      if (!v) break;
      // DestroyWindow runs the WM_DESTROY case before it returns. The viewer itself belongs to
      // main and remains valid, and the key matches neither test below.
      if (wParam == VK_ESCAPE) DestroyWindow(window);
      if (wParam == VK_RIGHT || wParam == VK_NEXT || wParam == VK_SPACE) Step(window, *v, 1);
      if (wParam == VK_LEFT || wParam == VK_PRIOR) Step(window, *v, -1);
      return 0;
    case WM_DESTROY:
      if (v && v->font) DeleteObject(v->font);
      // Makes GetMessageA return 0, which ends the loop in main.
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Both calls pass the viewer as the creation parameter that WM_CREATE reads. That message is
// handled before CreateWindowExA returns, so OnCreate has already run when main calls ShowPicture.
HWND CreateViewerWindow(Viewer& v) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = ViewerProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "VorlixViewer";
  if (!RegisterClassA(&wc)) return nullptr;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (v.options.fullScreen)
    return CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "vorlix-view", WS_POPUP | WS_VISIBLE, 0, 0, screenWidth,
                           screenHeight, nullptr, nullptr, instance, &v);
  // Three quarters of the screen, centred: 1920x1080 gives 1440x810 at (240, 135).
  const int width = screenWidth * 3 / 4, height = screenHeight * 3 / 4;
  return CreateWindowExA(0, wc.lpszClassName, "vorlix-view", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                         (screenWidth - width) / 2, (screenHeight - height) / 2, width, height, nullptr, nullptr,
                         instance, &v);
}

}  // namespace

int main(int argc, char** argv) {
  ProcessOpenStandardStreams();
  Viewer viewer;
  if (const int usage = ParseArguments(argc, argv, viewer.options)) return usage;
  // Start at the first picture that can be shown; with none, there is nothing to look at.
  const size_t count = viewer.options.pictures.size();
  // The probe is only a test and is released at once; ShowPicture decodes the file again in the
  // row order the view needs. Pictures passed over stay in the list, so Left can still reach them.
  while (viewer.current < count) {
    Bitmap* probe = LoadPicture(viewer.options.pictures[viewer.current], false);
    if (probe) {
      ViewReleasePicture(probe);
      break;
    }
    ++viewer.current;
  }
  if (viewer.current == count) {
    std::fputs("vorlix-view: none of the pictures can be shown\n", stderr);
    return 1;
  }
  if (!PlaceOpenScreen()) return 2;
  // Once this succeeds, every way out of main has to call DitherFree.
  if (!DitherInit(6, 6, 6)) {
    std::fputs("vorlix-view: out of memory\n", stderr);
    return 1;
  }
  HWND window = CreateViewerWindow(viewer);
  if (!window) {
    std::fputs("vorlix-view: cannot create the window\n", stderr);
    DitherFree();
    return 1;
  }
  ShowPicture(window, viewer);
  MSG msg;
  BOOL got;
  // GetMessageA returns -1 on an error, which a plain test for non-zero would take for a message.
  while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  DitherFree();
  // A normal quit exits with 0; only a failed GetMessageA has its code worked out by
  // MessageLoopExitCode.
  return got < 0 ? MessageLoopExitCode(got, msg) : 0;
}
