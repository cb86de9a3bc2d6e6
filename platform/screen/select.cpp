// Which screen this process shows its windows on. VORLIX_SCREEN chooses:
// "virtual:WIDTHxHEIGHTxDEPTH" is the in-memory screen (with VORLIX_SCRIPT
// and VORLIX_TRACE); anything else is the real screen of the place the
// program runs in: the desktop through SDL2 ("sdl:8" emulates a 256-colour
// palette display on it), or a web page's canvas. A setting that cannot be
// used is refused with its reason, never by ending the process: programs ask
// first (PlaceOpenScreen) and end with their usage code.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "place_facts.h"
#include "screen/screen.h"
#include "screen/virtual/virtual_screen.h"

namespace vorlix {

namespace {

std::mutex g_mutex;
std::unique_ptr<Screen> g_screen;

constexpr int kDefaultWidth = 1024, kDefaultHeight = 768, kDefaultDepth = 32;

// Script and trace belong to the virtual screen made from the environment;
// one that cannot be used is a usage error, refused before anything runs.
bool ApplyScriptAndTrace(VirtualScreen& screen, std::string* error) {
  if (const char* trace = std::getenv("VORLIX_TRACE"); trace && *trace && !screen.openTrace(trace)) {
    *error = std::string("VORLIX_TRACE: cannot write ") + trace;
    return false;
  }
  const char* script = std::getenv("VORLIX_SCRIPT");
  if (!script || !*script) return true;
  std::ifstream in(script, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string problem;
  if (!in || !screen.loadScript(text.str(), problem)) {
    *error = std::string("VORLIX_SCRIPT ") + script + ": " + (in ? problem : "cannot be read");
    return false;
  }
  return true;
}

// The screen of the environment; on a refused setting, after a line naming
// it, the plain default screen of its kind, so that a program that did not
// ask first still has a screen.
std::unique_ptr<Screen> ScreenOfEnvironment() {
  std::string error;
  if (auto screen = CreateScreenFromSetting(std::getenv("VORLIX_SCREEN"), &error)) return screen;
  std::fprintf(stderr, "vorlix: %s; using a %dx%dx%d virtual screen without it\n", error.c_str(), kDefaultWidth,
               kDefaultHeight, kDefaultDepth);
  return std::make_unique<VirtualScreen>(kDefaultWidth, kDefaultHeight, kDefaultDepth);
}

}  // namespace

std::unique_ptr<Screen> CreateScreenFromSetting(const char* setting, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  std::string text = setting ? setting : "";
  int width = kDefaultWidth, height = kDefaultHeight, depth = kDefaultDepth;
  if (text.rfind("virtual:", 0) == 0) {
    if (!ParseScreenGeometry(text.substr(8), width, height, depth)) {
      *error = "VORLIX_SCREEN=" + text + " is not virtual:WIDTHxHEIGHTxDEPTH (depth 8, 16, 24 or 32)";
      return nullptr;
    }
  } else if (text != "virtual") {
    bool named = text.empty() || text == "sdl" || text.rfind("sdl:", 0) == 0;
    if (!named)
      std::fprintf(stderr, "vorlix: VORLIX_SCREEN=%s is neither virtual:WIDTHxHEIGHTxDEPTH nor sdl[:8]; using the desktop\n",
                   text.c_str());
    return CreateDesktopScreen(text.rfind("sdl:", 0) == 0 ? text.substr(4) : std::string());
  }
  auto screen = std::make_unique<VirtualScreen>(width, height, depth);
  if (!ApplyScriptAndTrace(*screen, error)) return nullptr;
  return screen;
}

Screen& CurrentScreen() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_screen) g_screen = ScreenOfEnvironment();
  return *g_screen;
}

void WakeCurrentScreen() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_screen) g_screen->wake();
}

Screen* ExistingScreen() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_screen.get();
}

void InstallScreen(std::unique_ptr<Screen> screen) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_screen = std::move(screen);
}

VirtualScreen* CurrentVirtualScreen() { return dynamic_cast<VirtualScreen*>(&CurrentScreen()); }

VirtualScreen& UseVirtualScreen(int width, int height, int bitsPerPixel) {
  auto screen = std::make_unique<VirtualScreen>(width, height, bitsPerPixel);
  VirtualScreen& result = *screen;
  InstallScreen(std::move(screen));
  return result;
}

bool ParseScreenGeometry(const std::string& text, int& width, int& height, int& bitsPerPixel) {
  int w = 0, h = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%dx%dx%d%c", &w, &h, &d, &tail) != 3) return false;
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  if (d != 8 && d != 16 && d != 24 && d != 32) return false;
  width = w, height = h, bitsPerPixel = d;
  return true;
}

}  // namespace vorlix

bool PlaceOpenScreen() {
  using namespace vorlix;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_screen) return true;
  std::string error;
  g_screen = CreateScreenFromSetting(std::getenv("VORLIX_SCREEN"), &error);
  if (g_screen) return true;
  std::fprintf(stderr, "vorlix: %s\n", error.c_str());
  return false;
}
