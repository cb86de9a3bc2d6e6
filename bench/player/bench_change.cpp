// One picture change of a show as the player makes it, on a 1920 x 1080
// 32-bit virtual screen in frame mode with the fade: from the request to the
// first step of the transition on screen (the first present), for 12-megapixel
// and 1080p pictures, with the next picture prepared ahead and without, beside
// a bare decode of the same picture. The counters give what one change costs
// the system once buffers are warm: page faults and kernel time per change,
// the preparation of the next picture included.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "image/jpeg_load.h"
#include "payload_writer.h"
#include "screen/screen.h"
#include "screen/virtual/virtual_screen.h"
#include "slide_goto.h"
#include "slide_prefetch.h"
#include "slide_start.h"
#include "slide_window.h"
#include "tests/support/jpeg_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// A photograph-like JPEG: gradients with rings, shifted by `variant`.
std::vector<unsigned char> Photo(int width, int height, int variant) {
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
  uint8_t* p = pixels.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, p += 3) {
      const double d = std::hypot(x - width / 2.0, y - height / 2.0);
      p[0] = static_cast<uint8_t>(255 * x / width);
      p[1] = static_cast<uint8_t>(127 + 120 * std::cos(d / (17.0 + 6 * variant)));
      p[2] = static_cast<uint8_t>(255 * y / height);
    }
  return EncodeJpeg(pixels.data(), width, height, 3);
}

const std::vector<std::vector<unsigned char>>& Pictures(int width) {
  static std::vector<std::vector<unsigned char>> big, hd;
  auto& set = width == 4000 ? big : hd;
  if (set.empty())
    for (int i = 0; i < 4; ++i) set.push_back(Photo(width, width == 4000 ? 3000 : 1080, i));
  return set;
}

// The virtual screen, noting when the first present after `arm` comes.
class TimedScreen : public vorlix::VirtualScreen {
 public:
  TimedScreen() : VirtualScreen(1920, 1080, 32) {}
  vorlix::ScreenResult present(vorlix::ScreenWindowId id, const vorlix::Region& dirty) override {
    if (armed.exchange(false)) firstPresent = Clock::now();
    return VirtualScreen::present(id, dirty);
  }
  std::atomic<bool> armed{false};
  Clock::time_point firstPresent{};
};

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// A looping show of four pictures, frame mode, fading; its window made.
struct Show {
  explicit Show(int width) {
    auto owned = std::make_unique<TimedScreen>();
    screen = owned.get();
    vorlix::InstallScreen(std::move(owned));
    file = tmpfile();
    SlideShow settings{};
    settings.flags = SHOW_CENTER_WINDOW | SHOW_POPUP | SHOW_LOOP | SHOW_FRAME_MODE | SHOW_TRANSITIONS;
    settings.effectMask = 1;  // the fade
    settings.gamma = 1.0f;
    const auto& jpegs = Pictures(width);
    PayloadPicture pictures[4]{};
    for (int i = 0; i < 4; ++i) {
      std::snprintf(pictures[i].name, sizeof pictures[i].name, "p%d", i);
      pictures[i].caption = "";
      pictures[i].jpeg = PayloadSource{jpegs[size_t(i)].data(), nullptr, jpegs[size_t(i)].size()};
    }
    PayloadWrite(file, &settings, nullptr, pictures, 4, nullptr, nullptr);
    SlideStartOptions options;
    options.payload = file;
    options.runLoop = false;
    SlideStarted started;
    SlideStart(options, &started);
    window = started.window;
  }
  ~Show() {
    SlideStop(window);
    std::fclose(file);
  }
  // One change forward; returns seconds from the request to the first step on screen.
  double Change() {
    screen->armed = true;
    const Clock::time_point start = Clock::now();
    SendMessageA(window, WM_SLIDE_GOTO, GOTO_NEXT, 0);
    return std::chrono::duration<double>(screen->firstPresent - start).count();
  }
  TimedScreen* screen = nullptr;
  FILE* file = nullptr;
  HWND window = nullptr;
};

void ChangeBench(benchmark::State& state, int width, bool prefetch) {
  SlidePrefetchEnable(prefetch);
  Show show(width);
  if (!show.window) {
    state.SkipWithError("no show window");
    return;
  }
  for (int i = 0; i < 3; ++i) {  // every buffer made once
    show.Change();
    SlidePrefetchWait(SlideFromWindow(show.window));
  }
  double faults = 0, kernel = 0;
  for (auto _ : state) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    state.SetIterationTime(show.Change());
    SlidePrefetchWait(SlideFromWindow(show.window));  // the next picture's preparation belongs to this change's cost
    getrusage(RUSAGE_SELF, &after);
    faults += double(after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt);
    kernel += Seconds(after.ru_stime) - Seconds(before.ru_stime);
  }
  state.counters["faults/change"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  state.counters["kernel_ms/change"] = benchmark::Counter(kernel * 1e3, benchmark::Counter::kAvgIterations);
  SlidePrefetchEnable(true);
}

void BM_ChangeToFirstStep_12MP_Prepared(benchmark::State& s) { ChangeBench(s, 4000, true); }
void BM_ChangeToFirstStep_12MP_Unprepared(benchmark::State& s) { ChangeBench(s, 4000, false); }
void BM_ChangeToFirstStep_1080p_Prepared(benchmark::State& s) { ChangeBench(s, 1920, true); }
void BM_ChangeToFirstStep_1080p_Unprepared(benchmark::State& s) { ChangeBench(s, 1920, false); }

void JpegBench(benchmark::State& state, int width) {
  const std::vector<unsigned char>& jpeg = Pictures(width)[0];
  for (auto _ : state) {
    Bitmap picture{};
    JpegLoadBytes(jpeg.data(), jpeg.size(), &picture, 1, nullptr, nullptr);
    benchmark::DoNotOptimize(picture.pixels);
    BitmapFree(&picture);
  }
}
void BM_JpegDecode_12MP(benchmark::State& s) { JpegBench(s, 4000); }
void BM_JpegDecode_1080p(benchmark::State& s) { JpegBench(s, 1920); }

}  // namespace

BENCHMARK(BM_JpegDecode_12MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChangeToFirstStep_12MP_Unprepared)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_ChangeToFirstStep_12MP_Prepared)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_JpegDecode_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChangeToFirstStep_1080p_Unprepared)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_ChangeToFirstStep_1080p_Prepared)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

BENCHMARK_MAIN();
