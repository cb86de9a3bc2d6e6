// What a present costs on the SDL screen: a full 1920 x 1080 frame at 32 bits
// and through the emulated 8-bit palette display, and a small dirty rectangle,
// each beside a memcpy of the same frame (the least any present can cost).
// On an X server (DISPLAY, or VORLIX_TEST_DISPLAY) the figure includes the
// upload to the server; without one SDL's offscreen driver is used and only
// the conversion is measured (the label says which).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "screen/sdl/sdl_screen.h"

namespace vorlix {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;

const char* ChooseDisplay() {
  if (const char* test = std::getenv("VORLIX_TEST_DISPLAY")) setenv("DISPLAY", test, 1);
  if (std::getenv("DISPLAY")) return "x11";
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  return "offscreen";
}

struct Frame {
  Surface s;
  Frame(int bitsPerPixel) {
    s.width = kWidth, s.height = kHeight, s.bitsPerPixel = bitsPerPixel;
    s.stride = ptrdiff_t(kWidth) * (bitsPerPixel / 8);
    s.owned.resize(size_t(s.stride) * kHeight);
    for (size_t i = 0; i < s.owned.size(); ++i) s.owned[i] = uint8_t(i * 7 + (i >> 12));
    s.top = s.owned.data();
    s.devicePalette = bitsPerPixel == 8;
  }
};

// The time of one memcpy of a full 32-bit frame, the ratio's baseline.
double MemcpyFrameSeconds() {
  std::vector<uint8_t> from(size_t(kWidth) * kHeight * 4, 1), to(from.size());
  std::memcpy(to.data(), from.data(), from.size());
  auto start = std::chrono::steady_clock::now();
  constexpr int kRounds = 20;
  for (int i = 0; i < kRounds; ++i) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void PresentFrame(benchmark::State& state, const std::string& options, int bitsPerPixel, RECT dirty) {
  const char* where = ChooseDisplay();
  std::unique_ptr<Screen> screen = CreateSdlScreen(options);
  Frame frame(bitsPerPixel);
  ScreenWindowInfo info;
  info.rect = RECT{0, 0, kWidth, kHeight};
  info.visible = true;
  info.title = "bench";
  if (screen->windowCreated(1, info, &frame.s) != ScreenResult::ok) {
    state.SkipWithError("no display");
    return;
  }
  std::vector<InputEvent> events;
  screen->waitInput(50, false, events);
  Region region{dirty};
  double spent = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (screen->present(1, region) != ScreenResult::ok) state.SkipWithError("present failed");
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetLabel(where);
  state.counters["x_memcpy"] = spent / double(state.iterations()) / MemcpyFrameSeconds();
  state.SetBytesProcessed(int64_t(state.iterations()) * (dirty.right - dirty.left) * (dirty.bottom - dirty.top) * 4);
}

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint8_t> from(size_t(kWidth) * kHeight * 4, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

void BM_PresentFull32(benchmark::State& state) { PresentFrame(state, "", 32, RECT{0, 0, kWidth, kHeight}); }
BENCHMARK(BM_PresentFull32)->Unit(benchmark::kMillisecond);

void BM_PresentFull8(benchmark::State& state) { PresentFrame(state, "8", 8, RECT{0, 0, kWidth, kHeight}); }
BENCHMARK(BM_PresentFull8)->Unit(benchmark::kMillisecond);

void BM_PresentDirty200(benchmark::State& state) { PresentFrame(state, "", 32, RECT{600, 400, 800, 600}); }
BENCHMARK(BM_PresentDirty200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlix

BENCHMARK_MAIN();
