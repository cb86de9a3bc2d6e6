// Transition steps per second at 1920 x 1080 on a 32-bit screen, each effect
// beside the baseline of one full-frame BitBlt from a memory DC to the window
// in the same run. Every iteration is one step as the engine runs it: the
// progress advances by one (0 to 100, then again), the fade reloads its
// buffer with the old picture first, and GdiFlush presents what was drawn.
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

constexpr int kWidth = 1920, kHeight = 1080;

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

  explicit Stage(bool fade) {
    vorlix::UseVirtualScreen(kWidth, kHeight, 32);
    DitherInit(6, 6, 6);
    WNDCLASSA wc{};
    wc.lpfnWndProc = StageProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TransitionBenchStage";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, wc.lpszClassName, "stage", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                             nullptr, wc.hInstance, nullptr);
    next = WorkSurfaceCreate(kWidth, kHeight, 0);
    old = WorkSurfaceCreate(kWidth, kHeight, 0);
    Paint(next, 0);
    Paint(old, 90);
    f.window = window;
    f.windowDc = GetDC(window);
    f.composed = next;
    f.clientWidth = kWidth;
    f.clientHeight = kHeight;
    f.backgroundColour = RGB(0, 102, 51);
    f.backgroundBrush = CreateSolidBrush(f.backgroundColour);
    f.w = kWidth;
    f.h = kHeight;
    f.unionRight = kWidth;
    f.unionBottom = kHeight;
    if (fade) {
      // As the engine does: the old picture loaded once, mixed from at every step.
      f.fadeBuffer = WorkSurfaceCreate(kWidth, kHeight, 0);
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
    ViewDeleteFrame(f.fadeBuffer);
    ViewDeleteFrame(next);
    ViewDeleteFrame(old);
    DestroyWindow(window);
    DitherFree();
  }
};

void BM_FullFrameBlit(benchmark::State& state) {
  Stage stage(false);
  for (auto _ : state) {
    BitBlt(stage.f.windowDc, 0, 0, kWidth, kHeight, stage.f.sourceDc, 0, 0, SRCCOPY);
    GdiFlush();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullFrameBlit)->Unit(benchmark::kMillisecond);

void BM_Step(benchmark::State& state, EffectStep step, bool fade) {
  Stage stage(fade);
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
BENCHMARK_CAPTURE(BM_Step, Fade, FadeStep, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Step, SlideFromTop, SlideFromTopStep, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Step, WipeFromLeft, WipeFromLeftStep, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Step, Strips, StripsStep, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Step, TilesRows, TilesRowsStep, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Step, BlindsV, BlindsVStep, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Step, BoxOut, BoxOutStep, false)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
