// The screen: what the window manager needs from the machine it shows its
// windows on, and nothing more. A backend presents top-level windows'
// surfaces, supplies input and time, and keeps the cursor, the screen-saver
// switch and message boxes. Backends: virtual/ (in memory, virtual clock,
// scripted input) and, for the real desktop, one window per top-level window.
// Every operation is called from the thread that owns the windows, except
// wake(), which any thread may call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/bridge.h"
#include "internal/region.h"
#include "internal/surface.h"
#include "win32/types.h"

namespace vorlix {

// A top-level window as the screen knows it: an id chosen by the window
// manager (never reused), never a pointer into the window manager.
using ScreenWindowId = uint32_t;

enum class ScreenResult {
  ok,
  unknownWindow,   // the id was not created, or is destroyed
  failed,          // the backend could not do it (no memory, no display)
};

enum class MouseButton { left, right, middle };

// One input event. Positions are screen coordinates, or relative to the
// window's rectangle (frame included) when `window` is nonzero.
struct InputEvent {
  enum class Kind {
    keyDown,     // virtualKey; alt held when `alt`
    keyUp,       // virtualKey
    character,   // character (a Windows-1252 byte) typed without a key event; a
                 // backend that reports keys leaves characters to TranslateMessage
    mouseMove,   // x, y
    buttonDown,  // button, x, y
    buttonUp,    // button, x, y
    wheel,       // wheelDelta: 120 per notch, positive away from the user
    close,       // the user asked to close `window` (its frame's close box)
    moved,       // the desktop moved or sized `window`, or changed its frame:
                 // rect (screen coordinates, frame included) and frame
  };
  Kind kind = Kind::mouseMove;
  ScreenWindowId window = 0;
  int x = 0, y = 0;
  MouseButton button = MouseButton::left;
  unsigned virtualKey = 0;
  bool alt = false;
  unsigned char character = 0;
  int wheelDelta = 0;
  uint64_t time = 0;  // the screen clock when it happened
  RECT rect{0, 0, 0, 0};   // moved: the window's new rectangle
  RECT frame{0, 0, 0, 0};  // moved: the thickness of each side of the desktop's frame
};

enum class WaitResult {
  input,     // events arrived (in `events`)
  timeout,   // the time ran out, or wake() was called
  idle,      // nothing can ever arrive: no timeout, no input source left
};

// How a top-level window looks to the screen.
struct ScreenWindowInfo {
  RECT rect{0, 0, 0, 0};   // screen coordinates, frame included
  bool visible = false;
  bool popup = false;      // no frame drawn by the window manager; a screen-sized
                           // pop-up is the full-screen case
  std::string title;       // Windows-1252
};

class Screen {
 public:
  virtual ~Screen() = default;

  // ---- facts ----
  // Size in pixels and bits per pixel (8 = a palette device).
  virtual ScreenFacts facts() const = 0;
  // True when the desktop draws the frames and captions of framed windows
  // itself (the window manager then draws none and learns their thickness
  // from `moved` events); false when the window manager draws them.
  virtual bool drawsFrames() const { return false; }
  // The desktop's scale for text on HiDPI screens (Xft.dpi / 96 on X11);
  // fonts are made this much larger than their logical height asks. 1 where
  // the desktop sets none.
  virtual double textScale() const { return 1.0; }

  // ---- top-level windows ----
  // A new top-level window drawing into `surface` (at the screen's depth, as
  // big as info.rect); the surface stays valid until moved() or destroyed().
  virtual ScreenResult windowCreated(ScreenWindowId id, const ScreenWindowInfo& info, const Surface* surface) = 0;
  // New rectangle; `surface` replaces the old one (it changes with the size).
  virtual ScreenResult windowMoved(ScreenWindowId id, const RECT& rect, const Surface* surface) = 0;
  // Shown or hidden.
  virtual ScreenResult windowShown(ScreenWindowId id, bool visible) = 0;
  // Brought above the other top-level windows.
  virtual ScreenResult windowRaised(ScreenWindowId id) = 0;
  // New title text (Windows-1252).
  virtual ScreenResult windowTitle(ScreenWindowId id, const std::string& title) = 0;
  // Where the desktop put window `id` (frame included) and the thickness of
  // the frame it draws there, when it told them before the window was first
  // shown; false when it did not. The window manager asks once, right after
  // windowCreated, so that a program which sizes its window before showing
  // it already counts the frame, as it would on Windows.
  virtual bool frameBeforeShown(ScreenWindowId, RECT& /*rect*/, RECT& /*frame*/) { return false; }
  // Gone; its surface must not be touched any more.
  virtual ScreenResult windowDestroyed(ScreenWindowId id) = 0;
  // The pixels of `dirty` (surface coordinates) changed: show them.
  virtual ScreenResult present(ScreenWindowId id, const Region& dirty) = 0;
  // The system palette changed: an 8-bit screen shows every surface anew.
  virtual void paletteChanged() = 0;

  // ---- input and time ----
  // Waits until input arrives, `timeoutMs` passes (-1: no limit) or wake()
  // is called; appends what arrived to `events`. A timeout of 0 only
  // collects what is already there. `wakeable` says another thread may still
  // call wake(); without it and without a limit, a screen with no input
  // source left answers idle at once instead of blocking for ever.
  virtual WaitResult waitInput(int64_t timeoutMs, bool wakeable, std::vector<InputEvent>& events) = 0;
  // Makes the current or the next waitInput return (any thread).
  virtual void wake() = 0;
  // Milliseconds since the screen started.
  virtual uint64_t now() const = 0;
  // Lets `ms` milliseconds pass without taking input.
  virtual void sleep(uint32_t ms) = 0;

  // ---- cursor, screen saver, message boxes ----
  virtual void setCursorVisible(bool visible) = 0;
  virtual bool screenSaverActive() const = 0;
  virtual ScreenResult setScreenSaverActive(bool active) = 0;
  // Shows a modal message and returns when it is dismissed (the OK button).
  virtual ScreenResult messageBox(const std::string& caption, const std::string& text, unsigned type) = 0;
};

// The screen of this process, made on first use from VORLIX_SCREEN. A
// setting that is refused (see CreateScreenFromSetting) is reported on
// standard error and the plain default screen of its kind used instead;
// programs ask PlaceOpenScreen first, to refuse such a setting themselves.
Screen& CurrentScreen();
// The screen if one has been made, else null (never makes one).
Screen* ExistingScreen();
// Wakes a wait of the screen in use, if there is one, from any thread: held
// under the lock that guards the choice of screen, so a screen being replaced
// meanwhile is never touched.
void WakeCurrentScreen();
// Replaces the screen (tests; only while no window exists). Takes ownership.
void InstallScreen(std::unique_ptr<Screen> screen);
// Makes the screen VORLIX_SCREEN names (null or empty: the default one).
// Null, with the reason in `*error`, when the setting is refused: a virtual
// screen that is not WIDTHxHEIGHTxDEPTH, or a VORLIX_SCRIPT or VORLIX_TRACE
// for it that cannot be used.
std::unique_ptr<Screen> CreateScreenFromSetting(const char* setting, std::string* error = nullptr);
// The real screen of the place the program runs in (the desktop, or the
// page's canvas); `options` is what follows "sdl:" in VORLIX_SCREEN.
std::unique_ptr<Screen> CreateDesktopScreen(const std::string& options);

}  // namespace vorlix
