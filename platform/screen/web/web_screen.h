// The web page's screen: one canvas covering the page's viewport, in device
// pixels, showing the top-level windows composed in their stacking order.
// Input comes from the page (web_page.h), time from the page's clock; every
// wait yields to the browser (the compiler's asynchronous unwinding keeps
// the blocking message loop as it is).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "screen/screen.h"

namespace vorlix {

class WebScreen : public Screen {
 public:
  WebScreen();

  // ---- Screen ----
  ScreenFacts facts() const override { return facts_; }
  double textScale() const override { return 1.0; }
  ScreenResult windowCreated(ScreenWindowId id, const ScreenWindowInfo& info, const Surface* surface) override;
  ScreenResult windowMoved(ScreenWindowId id, const RECT& rect, const Surface* surface) override;
  ScreenResult windowShown(ScreenWindowId id, bool visible) override;
  ScreenResult windowRaised(ScreenWindowId id) override;
  ScreenResult windowTitle(ScreenWindowId id, const std::string& title) override;
  ScreenResult windowDestroyed(ScreenWindowId id) override;
  ScreenResult present(ScreenWindowId id, const Region& dirty) override;
  void paletteChanged() override;
  WaitResult waitInput(int64_t timeoutMs, bool wakeable, std::vector<InputEvent>& events) override;
  void wake() override { woken_ = true; }
  uint64_t now() const override;
  void sleep(uint32_t ms) override;
  void setCursorVisible(bool visible) override;
  bool screenSaverActive() const override { return screenSaverActive_; }
  ScreenResult setScreenSaverActive(bool active) override;
  ScreenResult messageBox(const std::string& caption, const std::string& text, unsigned type) override;

 private:
  struct Window {
    RECT rect{0, 0, 0, 0};
    bool visible = false;
    bool popup = false;
    const Surface* surface = nullptr;
  };

  Window* find(ScreenWindowId id);
  // The part of `w`'s rectangle (screen coordinates) no visible window above covers.
  Region uncovered(ScreenWindowId id, const Window& w) const;
  // Copies `area` (screen coordinates) of `w` into the frame and the canvas.
  void draw(const Window& w, const Region& area);
  // Everything anew: after windows appear, vanish, move or change order.
  void composeAll();
  // The page changed size: the frame follows, and screen-sized pop-ups are
  // moved to the new size as a desktop does for full-screen windows.
  void resized(int width, int height, std::vector<InputEvent>& events);
  // Turns the page's queued events into input events; true when any came.
  bool collect(std::vector<InputEvent>& events);

  ScreenFacts facts_{0, 0, 32};
  std::map<ScreenWindowId, Window> windows_;
  std::vector<ScreenWindowId> order_;  // bottom to top
  std::vector<uint8_t> frame_;         // the canvas's pixels, R, G, B, A
  double start_ = 0;
  bool woken_ = false;
  bool screenSaverActive_ = true;
};

}  // namespace vorlix
