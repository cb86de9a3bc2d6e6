// The plain link: SDL's own calls, for desktops where they do not wait for
// anyone (Wayland, and SDL's offscreen driver that the benchmarks use).
#include "screen/sdl/desktop_link.h"

namespace vorlix {

namespace {

class PlainLink final : public DesktopLink {
 public:
  void adopt(SDL_Window*) override {}
  void release(SDL_Window*) override {}
  bool show(SDL_Window* window) override {
    SDL_ShowWindow(window);
    return true;
  }
  void hide(SDL_Window* window) override { SDL_HideWindow(window); }
  bool hideBeforeDestroying(SDL_Window*) override { return false; }
  void shownFirst(SDL_Window*) override {}
  bool ownsFullScreen() const override { return false; }
  void setFullScreen(SDL_Window*, bool, bool) override {}
  bool learnFrameBeforeShown(SDL_Window*, int) override { return false; }
  DesktopNotice noticeOf(const SDL_Event&) const override { return {}; }
  bool gone(SDL_Window*) const override { return false; }
  void finishRequests() override {}
  void sendRequests() override {}
  double textScale() const override { return 1.0; }
};

}  // namespace

std::unique_ptr<DesktopLink> MakeDesktopLink() {
  if (std::unique_ptr<DesktopLink> x11 = MakeX11Link()) return x11;
  return std::make_unique<PlainLink>();
}

}  // namespace vorlix
