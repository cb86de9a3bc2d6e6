// The SDL screen's own record: its windows, the SDL state it keeps and the
// helpers its files share. Only files in this folder include it (and SDL).
// One file per concern: sdl_screen.cpp (start, facts, clock, waiting),
// sdl_window.cpp (top-level windows), sdl_present.cpp (pixels),
// sdl_events.cpp and sdl_keys.cpp (input), sdl_services.cpp (cursor, screen
// saver, message boxes).
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal/bridge.h"
#include "screen/sdl/desktop_link.h"
#include "screen/screen.h"

namespace vorlix {

// Sizes of the frame the desktop's window manager draws around a window.
struct FrameInsets {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct SdlWindow {
  SDL_Window* window = nullptr;
  const Surface* surface = nullptr;
  RECT rect{0, 0, 0, 0};      // screen coordinates, frame included
  FrameInsets frame;          // as last reported by the desktop
  bool popup = false;
  bool fullScreen = false;
  bool ownFullScreen = false;   // full screen by our own request to the window manager, not SDL's
  bool visible = false;
  bool mapped = false;          // the desktop shows it (SDL told us so)
  bool gone = false;            // destroyed by the desktop, not by us
  bool presentFailed = false;   // said once on stderr, and the window asked to close
  uint64_t shownAt = 0;         // screen clock when it was last shown
  bool held = false;            // shown, and first drawn when the program waits (see presentHeld)
  Surface* lent = nullptr;      // the surface, while its pixels are the framebuffer's (see lendFramebuffer)
  bool toldNotShown = false;    // said once that the desktop keeps it hidden
  bool frameBeforeShown = false;  // the desktop told the frame before the window was shown
};

class SdlScreen final : public Screen {
 public:
  explicit SdlScreen(const std::string& options);
  ~SdlScreen() override;

  ScreenFacts facts() const override { return facts_; }
  bool drawsFrames() const override { return true; }
  double textScale() const override { return textScale_; }

  ScreenResult windowCreated(ScreenWindowId id, const ScreenWindowInfo& info, const Surface* surface) override;
  ScreenResult windowMoved(ScreenWindowId id, const RECT& rect, const Surface* surface) override;
  ScreenResult windowShown(ScreenWindowId id, bool visible) override;
  ScreenResult windowRaised(ScreenWindowId id) override;
  ScreenResult windowTitle(ScreenWindowId id, const std::string& title) override;
  bool frameBeforeShown(ScreenWindowId id, RECT& rect, RECT& frame) override;
  ScreenResult windowDestroyed(ScreenWindowId id) override;
  ScreenResult present(ScreenWindowId id, const Region& dirty) override;
  void paletteChanged() override;

  WaitResult waitInput(int64_t timeoutMs, bool wakeable, std::vector<InputEvent>& events) override;
  void wake() override;
  uint64_t now() const override;
  void sleep(uint32_t ms) override;

  void setCursorVisible(bool visible) override;
  bool screenSaverActive() const override { return screenSaverActive_; }
  ScreenResult setScreenSaverActive(bool active) override;
  ScreenResult messageBox(const std::string& caption, const std::string& text, unsigned type) override;

 private:
  // sdl_window.cpp
  SdlWindow* find(ScreenWindowId id);
  ScreenWindowId idOf(uint32_t sdlWindowId) const;
  void placeWindow(SdlWindow& w);
  void learnFrameBeforeShown(SdlWindow& w);
  bool refreshFrame(SdlWindow& w);
  void reportGeometry(ScreenWindowId id, SdlWindow& w, std::vector<InputEvent>& events);
  bool coversScreen(const RECT& rect, bool popup) const;
  int fullScreenDisplay(const SdlWindow& w) const;
  void showOnDesktop(ScreenWindowId id, SdlWindow& w);
  void noticeGone(ScreenWindowId id, SdlWindow& w, std::vector<InputEvent>& events);
  void checkShown();
  // Destroys the windows put aside by windowDestroyed.
  void destroyRetired();
  // sdl_present.cpp
  ScreenResult presentRects(SdlWindow& w, const Region& dirty);
  void presentAll(SdlWindow& w);
  // Draws the windows shown since the program last waited: all of them when
  // it is about to wait, else those held for too long.
  void presentHeld(bool waiting);
  // A full-screen window's surface drawn straight into its framebuffer, and
  // given pixels of its own again before SDL may free or remake it (kept
  // when `keep`, else zero); a window that is going leaves its surface empty.
  void lendFramebuffer(SdlWindow& w, SDL_Surface* target);
  void takeBackFramebuffer(SdlWindow& w, bool keep);
  void forgetFramebuffer(SdlWindow& w);
  static int WatchSizeChanges(void* screen, SDL_Event* event);
  ScreenResult presentFailed(SdlWindow& w);
  // sdl_events.cpp
  void translate(const SDL_Event& e, std::vector<InputEvent>& events);
  void onWindowEvent(const SDL_WindowEvent& e, std::vector<InputEvent>& events);
  void onKey(const SDL_KeyboardEvent& e, std::vector<InputEvent>& events);
  void onMouseMotion(const SDL_MouseMotionEvent& e, std::vector<InputEvent>& events);
  void onMouseButton(const SDL_MouseButtonEvent& e, std::vector<InputEvent>& events);
  void onWheel(const SDL_MouseWheelEvent& e, std::vector<InputEvent>& events);
  void onSystemEvent(const SDL_Event& e, std::vector<InputEvent>& events);
  InputEvent eventAt(uint32_t sdlWindowId, int clientX, int clientY, uint32_t timestamp) const;
  // sdl_screen.cpp
  WaitResult waitWithoutWindows(int64_t timeoutMs, bool wakeable);

  bool open_ = false;
  ScreenFacts facts_{640, 480, 32};
  double textScale_ = 1.0;
  std::unique_ptr<DesktopLink> link_;  // chosen once SDL's video runs
  bool desktopDestroyedAWindow_ = false;
  // The display the screen stands for: its size is the screen's, its
  // top-left corner the screen's (0, 0), and new full-screen windows go there.
  int display_ = 0;
  SDL_Rect origin_{0, 0, 640, 480};
  uint64_t startTicks_ = 0;
  uint32_t wakeEventType_ = 0;
  std::map<ScreenWindowId, SdlWindow> windows_;
  // Windows destroyed and already unmapped whose SDL window is freed at the
  // next wait that may block, or left to the end of the process.
  std::vector<SDL_Window*> retired_;
  std::vector<InputEvent> pending_;  // found outside waitInput, handed out by the next one
  bool cursorVisible_ = true;
  bool screenSaverActive_ = true;
  int lastMouseX_ = 0, lastMouseY_ = 0;  // client coordinates, for the wheel
  uint32_t lastMouseWindow_ = 0;

  std::mutex wakeMutex_;
  std::condition_variable wakeSignal_;
  bool wakePending_ = false;
};

// sdl_keys.cpp: the Win32 virtual key for an SDL key, 0 for keys we do not map.
unsigned VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);

// sdl_services.cpp: Windows-1252 text as UTF-8, for titles and message boxes.
std::string Utf8FromWindows1252(const std::string& text);
// Sets a window's title from Windows-1252 text.
void SetWindowTitle(SDL_Window* window, const std::string& text);

}  // namespace vorlix
