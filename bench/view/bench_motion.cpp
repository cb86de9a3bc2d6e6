// The cost of pan and zoom, each figure beside its baseline in the same run,
// at 1920 x 1080 and 3840 x 2160 on the virtual screen:
// - FrameBlit: one full repaint of a still frame that fills the screen (the
//   blit every paint of a frame makes), the baseline;
// - MotionDraw: the pixel work of one step, a bilinear resample of the
//   smoothed source (1.12 times the frame, 4 bytes a pixel) onto the frame,
//   through the fast path and through the plain code (MotionDrawPlain);
// - MotionStep: a whole step as the view's timer runs it: the resample, the
//   invalidation and the repaint it brings;
// - Change: handing the view a picture 1.5 times the screen in frame mode,
//   still (motion 0) and moving (the source smoothed, the first frame drawn);
// - ShowCpu: the processor time of a picture on screen for 10 s of the
//   virtual clock, still and moving, as a share of one core over those 10 s
//   (counter "core"); the virtual clock runs through the steps as fast as
//   they compute, so the time is the work, not the waiting.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "display/bilinear_rect.h"
#include "display/cube_palette.h"
#include "screen/virtual/virtual_screen.h"
#include "view/cbmp.h"
#include "view_stage.h"
#include "view/motion.h"
#include "view/motion_rule.h"

namespace {

using benchview::Stage;

// A bottom-up picture 1.5 times the screen on each side, so that the frame
// is fitted and the motion's source is not cut down to the picture.
Bitmap* Picture(int width, int height) {
  auto* picture = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));
  BitmapCreate(picture, BITMAP_BGR, 4, width * 3 / 2, height * 3 / 2);
  picture->flags = BITMAP_BOTTOM_UP;
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->bytesPerLine; ++x)
      picture->pixels[size_t(y) * picture->bytesPerLine + x] = static_cast<uint8_t>(x * 7 + y * 3);
  return picture;
}

int Width(const benchmark::State& state) { return int(state.range(0)); }
int Height(const benchmark::State& state) { return int(state.range(1)); }

void BM_FrameBlit(benchmark::State& state) {
  Stage stage(Width(state), Height(state), 32, true);
  CBmpSetBitmap(stage.view, Picture(Width(state), Height(state)), 1, 1);
  Stage::Pump();
  for (auto _ : state) {
    InvalidateRect(stage.view, nullptr, FALSE);
    UpdateWindow(stage.view);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * Width(state) * Height(state));
}

DisplayBitmap* Surface(int width, int height, int bits, std::vector<uint8_t>* bytes) {
  auto* surface = new DisplayBitmap{nullptr, bits, (width * bits / 8 + 3) & ~3, width, height, nullptr};
  bytes->assign(size_t(surface->bytesPerLine) * size_t(height), 0x40);
  surface->bits = bytes->data();
  return surface;
}

using StretchFn = void (*)(const PixelRows&, double, double, double, double, const PixelRows&);

void Draw(benchmark::State& state, StretchFn stretch) {
  const int w = Width(state), h = Height(state), sw = int(w * MOTION_SCALE + 1), sh = int(h * MOTION_SCALE + 1);
  std::vector<uint8_t> sourceBytes, targetBytes;
  std::unique_ptr<DisplayBitmap> sourceSurface(Surface(sw, sh, 32, &sourceBytes));
  std::unique_ptr<DisplayBitmap> targetSurface(Surface(w, h, 24, &targetBytes));
  const PixelRows source = PixelRowsOf(sourceSurface.get());
  for (size_t i = 0; i < sourceBytes.size(); ++i) sourceBytes[i] = uint8_t(i * 13);
  const PixelRows target = PixelRowsOf(targetSurface.get());
  double shift = 0;
  for (auto _ : state) {
    // Half way through a pan: the inner size, at a position between pixels.
    shift = shift > 10 ? 0 : shift + 0.37;
    stretch(source, (sw - sw / MOTION_SCALE) / 2 + shift, (sh - sh / MOTION_SCALE) / 2,
                    sw / MOTION_SCALE, sh / MOTION_SCALE, target);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_MotionDraw(benchmark::State& state) { Draw(state, BilinearStretch); }
void BM_MotionDrawPlain(benchmark::State& state) { Draw(state, BilinearStretchGeneral); }

void BM_MotionStep(benchmark::State& state) {
  Stage stage(Width(state), Height(state), 32, true);
  CBmpSetMotion(stage.view, MOTION_PAN_RIGHT, 10000);
  CBmpSetBitmap(stage.view, Picture(Width(state), Height(state)), 1, 1);
  Stage::Pump();
  CBmp* view = CBmpFromWindow(stage.view);
  view->motion.startTick = GetTickCount() - 5000;  // half way
  for (auto _ : state) {
    // The clock stands still: forget what was drawn, so the same position is drawn anew.
    view->motion.drawnProgress = -1;
    view->motion.drawn[0] = -1e9;
    ViewMotionStep(view);
    UpdateWindow(stage.view);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * Width(state) * Height(state));
}

// A change of picture in frame mode, still and moving (range(2)): the frame
// is built either way; a moving one also smooths its source and draws the
// motion's first frame. The picture is the camera-sized 1.5 x screen one.
void BM_Change(benchmark::State& state) {
  Stage stage(Width(state), Height(state), 32, true);
  const uint32_t motion = uint32_t(state.range(2));
  for (auto _ : state) {
    state.PauseTiming();
    Bitmap* picture = Picture(Width(state), Height(state));
    state.ResumeTiming();
    CBmpSetMotion(stage.view, motion, 10000);
    CBmpSetBitmap(stage.view, picture, 1, 1);
    UpdateWindow(stage.view);
  }
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

constexpr UINT_PTR kEndTimer = 77;

// One picture for 10 s of the virtual clock; range(2) is the motion.
void BM_ShowCpu(benchmark::State& state) {
  Stage stage(Width(state), Height(state), 32, true);
  const uint32_t motion = uint32_t(state.range(2));
  double cpu = 0;
  int steps = 0;
  for (auto _ : state) {
    Bitmap* picture = Picture(Width(state), Height(state));
    const double before = CpuSeconds();
    CBmpSetMotion(stage.view, motion, 10000);
    CBmpSetBitmap(stage.view, picture, 1, 1);
    SetTimer(stage.parent, kEndTimer, 10000, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_TIMER && msg.hwnd == stage.view && msg.wParam == VIEW_MOTION_TIMER) ++steps;
      if (msg.message == WM_TIMER && msg.hwnd == stage.parent) break;
      DispatchMessageA(&msg);
    }
    KillTimer(stage.parent, kEndTimer);
    cpu += CpuSeconds() - before;
  }
  state.counters["core"] = cpu / (10.0 * double(state.iterations()));
  state.counters["steps"] = double(steps) / double(state.iterations());
}

double Fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

void Sizes(benchmark::internal::Benchmark* b) { b->Args({1920, 1080})->Args({3840, 2160}); }
void SizesAndMotions(benchmark::internal::Benchmark* b) {
  for (int64_t motion : {int64_t(MOTION_NONE), int64_t(MOTION_PAN_RIGHT)})
    b->Args({1920, 1080, motion})->Args({3840, 2160, motion});
}

}  // namespace

BENCHMARK(BM_FrameBlit)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Fastest);
BENCHMARK(BM_MotionDraw)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Fastest);
BENCHMARK(BM_MotionDrawPlain)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Fastest);
BENCHMARK(BM_MotionStep)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Fastest);
BENCHMARK(BM_Change)->Apply(SizesAndMotions)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Fastest);
BENCHMARK(BM_ShowCpu)->Apply(SizesAndMotions)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
