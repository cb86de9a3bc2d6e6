// Transition steps per second at 1920 x 1080 and 3840 x 2160 on a 32-bit
// screen, each effect beside the baseline of one full-frame BitBlt from a
// memory DC to the window in the same run. Every iteration is one step as the engine runs it: the
// progress advances by one (0 to 100, then again), the fade mixes from the
// old picture loaded once, and GdiFlush presents what was drawn.
// A transition needs about 100 steps a second to draw every progress value;
// slower steps only skip values.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "display/cube_palette.h"
#include "screen/virtual/virtual_screen.h"
#include "transition/effects.h"
#include "transition/work_surface.h"
#include "view/cbmp.h"

namespace {

LRESULT CALLBACK StageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// A photograph-like picture: gradients in every channel.
void Paint(DisplayBitmap* surface, int seed) {
  for (int y = 0; y < surface->height; ++y) {
    uint8_t* row = surface->bits + size_t(y) * size_t(surface->bytesPerLine);
    for (int x = 0; x < surface->width; ++x) {
      row[3 * x] = uint8_t(x + seed);
      row[3 * x + 1] = uint8_t(y * 2 + seed);
      row[3 * x + 2] = uint8_t((x ^ y) + seed);
    }
  }
}

// A full-screen window and a transition prepared on it, as the engine does.
struct Stage {
  HWND window = nullptr;
  DisplayBitmap* next = nullptr;
  DisplayBitmap* old = nullptr;
  HGDIOBJ previous = nullptr;
  TransitionFrame f{};

  Stage(bool fade, int width, int height) {
    vorlix::UseVirtualScreen(width, height, 32);
    DitherInit(6, 6, 6);
    WNDCLASSA wc{};
    wc.lpfnWndProc = StageProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TransitionBenchStage";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, wc.lpszClassName, "stage", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                             nullptr, wc.hInstance, nullptr);
    next = WorkSurfaceCreate(width, height, 0);
    old = WorkSurfaceCreate(width, height, 0);
    Paint(next, 0);
    Paint(old, 90);
    f.window = window;
    f.windowDc = GetDC(window);
    f.composed = next;
    f.clientWidth = width;
    f.clientHeight = height;
    f.backgroundColour = RGB(0, 102, 51);
    f.backgroundBrush = CreateSolidBrush(f.backgroundColour);
    f.w = width;
    f.h = height;
    f.unionRight = width;
    f.unionBottom = height;
    if (fade) {
      // As the engine does: the old picture loaded once, mixed from at every step.
      f.fadeOld = old;
    } else {
      f.sourceDc = CreateCompatibleDC(f.windowDc);
      previous = SelectObject(f.sourceDc, next->handle);
    }
  }
  ~Stage() {
    if (f.sourceDc) {
      SelectObject(f.sourceDc, previous);
      DeleteDC(f.sourceDc);
    }
    DeleteObject(f.backgroundBrush);
    ReleaseDC(window, f.windowDc);
    ViewDeleteFrame(next);
    ViewDeleteFrame(old);
    DestroyWindow(window);
    DitherFree();
  }
};

// The screen sizes every case runs at.
void Sizes(benchmark::internal::Benchmark* b) { b->Args({1920, 1080})->Args({3840, 2160}); }

void BM_FullFrameBlit(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  Stage stage(false, width, height);
  for (auto _ : state) {
    BitBlt(stage.f.windowDc, 0, 0, width, height, stage.f.sourceDc, 0, 0, SRCCOPY);
    GdiFlush();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullFrameBlit)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_Step(benchmark::State& state, EffectStep step, bool fade) {
  Stage stage(fade, int(state.range(0)), int(state.range(1)));
  int p = 0;
  for (auto _ : state) {
    step(&stage.f, p);
    GdiFlush();
    stage.f.previousProgress = p;
    p = p == 100 ? 0 : p + 1;
    if (p == 0) stage.f.previousProgress = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Step, Fade, FadeStep, true)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Step, SlideFromTop, SlideFromTopStep, false)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Step, WipeFromLeft, WipeFromLeftStep, false)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Step, Strips, StripsStep, false)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Step, TilesRows, TilesRowsStep, false)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Step, BlindsV, BlindsVStep, false)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Step, BoxOut, BoxOutStep, false)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
