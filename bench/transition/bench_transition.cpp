// Transition steps per second at 1920 x 1080 and 3840 x 2160 on a 32-bit
// screen, each effect beside the baseline of one full-frame BitBlt from a
// memory DC to the window in the same run. Every iteration is one step as the engine runs it: the
// progress advances by one (0 to 100, then again), the fade mixes from the
// old picture loaded once, and GdiFlush presents what was drawn.
// A transition needs about 100 steps a second to draw every progress value;
// slower steps only skip values. BM_FadeBesideOthers times a fade step, a
// slide's and a wipe's step and a full-frame blit in turn in every iteration,
// so that a busy machine slows all alike and their ratios hold.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "display/cube_palette.h"
#include "screen/virtual/virtual_screen.h"
#include "transition/effects.h"
#include "transition/fade_paths.h"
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

  // `fade`: the old picture is loaded for the fade; every stage has the
  // source DC the other effects copy from.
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
    // As the engine does: the old picture loaded once, mixed from at every step.
    if (fade) f.fadeOld = old;
    f.sourceDc = CreateCompatibleDC(f.windowDc);
    previous = SelectObject(f.sourceDc, next->handle);
  }
  ~Stage() {
    SelectObject(f.sourceDc, previous);
    DeleteDC(f.sourceDc);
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

double SecondsOf(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `step` at the progress after `f`'s previous one, as the engine does.
void NextStep(TransitionFrame& f, EffectStep step, int* p) {
  step(&f, *p);
  GdiFlush();
  f.previousProgress = *p;
  *p = *p == 100 ? 0 : *p + 1;
  if (*p == 0) f.previousProgress = 0;
}

void FadeOnOneThread(TransitionFrame* f, int p) { FadeStepOnThreads(f, p, 1); }

// The fade's step against the other effects' and a blit's in one run: each
// counter is milliseconds a step, the ratios are the fade's time over each.
// fade_1t is the fade with all its mixing on the drawing thread.
void BM_FadeBesideOthers(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  Stage stage(true, width, height);
  TransitionFrame single = stage.f, slide = stage.f, wipe = stage.f;
  int fadeP = 0, singleP = 0, slideP = 0, wipeP = 0;
  double fade = 0, one = 0, slides = 0, wipes = 0, blit = 0;
  for (auto _ : state) {
    fade += SecondsOf([&] { NextStep(stage.f, FadeStep, &fadeP); });
    one += SecondsOf([&] { NextStep(single, FadeOnOneThread, &singleP); });
    slides += SecondsOf([&] { NextStep(slide, SlideFromTopStep, &slideP); });
    wipes += SecondsOf([&] { NextStep(wipe, WipeFromLeftStep, &wipeP); });
    blit += SecondsOf([&] {
      BitBlt(stage.f.windowDc, 0, 0, width, height, stage.f.sourceDc, 0, 0, SRCCOPY);
      GdiFlush();
    });
  }
  const double n = double(state.iterations()) / 1e3;
  state.counters["fade_ms"] = fade / n;
  state.counters["fade_1t_ms"] = one / n;
  state.counters["slide_ms"] = slides / n;
  state.counters["wipe_ms"] = wipes / n;
  state.counters["blit_ms"] = blit / n;
  state.counters["fade/slide"] = fade / slides;
  state.counters["fade/wipe"] = fade / wipes;
  state.counters["fade/blit"] = fade / blit;
  state.counters["fade_1t/blit"] = one / blit;
}
BENCHMARK(BM_FadeBesideOthers)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
