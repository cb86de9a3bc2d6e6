// The player runs in this process, on its main thread, started as its own
// entry point starts it (SlideStart). The virtual screen reports every
// forward step of its clock; the screen cannot change during such a step, so
// each frame whose moment falls inside it is the screen as it stands then,
// captured once however many frames share it.
//
// The player tells the recorder of each picture once its change has ended
// (SlideObserver), so two pictures of one name in a row count as two; the
// first one's moment is where the video starts. The show has ended once its
// window is gone.
#include "show_recorder.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "frame_clock.h"
#include "screen/virtual/virtual_screen.h"
#include "slide_start.h"
#include "windows.h"

namespace {

struct Recorder {
  vorlix::VirtualScreen* screen;
  RecordSettings settings;
  const RecordHooks* hooks;
  RecordResult result;
  uint64_t origin = 0;
  uint64_t end = 0;
  bool ended = false;
  HWND window = nullptr;

  // Between two steps of the clock, so the moment is the screen's now.
  void PictureShown() {
    const uint64_t now = screen->now();
    if (!result.pictureShown) {
      result.pictureShown = true;
      origin = now;
    }
    ++result.pictures;
    if (hooks->picture) hooks->picture(result.pictures, now - origin);
  }

  void OnClock(uint64_t from, uint64_t to) {
    if (ended || !result.pictureShown) return;
    if (screen->titles().empty()) {
      ended = true, end = from;
      return;
    }
    ScreenFrame frame;
    for (;;) {
      const uint64_t moment = origin + FrameOffsetMs(result.frames, settings.fps);
      if (moment >= to) break;
      if (!frame) frame = std::make_shared<const std::vector<uint32_t>>(std::move(screen->capture().rgb));
      if (!hooks->frame(result.frames, frame)) {
        // Closing is the one way in that a running picture change takes at any moment.
        result.stopped = ended = true;
        end = from;
        PostMessageA(window, WM_CLOSE, 0, 0);
        return;
      }
      ++result.frames;
    }
  }
};

}  // namespace

float DelayForMilliseconds(int ms) {
  if (ms <= 0) return 0.0f;
  float delay = float(ms) / 1000.0f;
  while (int64_t(delay * 1000.0f) < ms) delay = std::nextafter(delay, 1e9f);
  while (int64_t(delay * 1000.0f) > ms) delay = std::nextafter(delay, 0.0f);
  return delay;
}

void PrepareShowForRecording(SlideShow* show, int delayMs) {
  show->flags |= SHOW_AUTO_ADVANCE;
  show->flags &= ~uint32_t(SHOW_LOOP);
  // Nobody watching the video can press the help key; and a kiosk show,
  // which would loop for ever, is rendered once through like any other.
  show->extension.flags |= EXTENSION_NO_HINT;
  show->extension.flags &= ~uint32_t(EXTENSION_KIOSK);
  if (delayMs >= 0) show->delay = DelayForMilliseconds(delayMs);
}

RecordResult RecordShow(SlideShow* show, const RecordSettings& settings, const RecordHooks& hooks) {
  vorlix::VirtualScreen& screen = vorlix::UseVirtualScreen(settings.width, settings.height, 32);
  Recorder recorder{&screen, settings, &hooks, {}};
  screen.observeClock([&recorder](uint64_t from, uint64_t to) { recorder.OnClock(from, to); });
  show->observer.context = &recorder;
  show->observer.pictureShown = [](const SlideShow*, int32_t, void* context) {
    static_cast<Recorder*>(context)->PictureShown();
  };
  SlideStartOptions start;
  start.show = show;  // the window takes the record; a failed start has released it
  start.windowMade = [](HWND window, void* context) { static_cast<Recorder*>(context)->window = window; };
  start.context = &recorder;
  SlideStarted started;
  SlideStart(start, &started);
  screen.observeClock(nullptr);
  if (started.file) fclose(started.file);
  RecordResult result = recorder.result;
  if (result.pictureShown) result.lengthMs = (recorder.ended ? recorder.end : screen.now()) - recorder.origin;
  return result;
}
