// ScaleBitmap's two colour paths at the sizes the view meets, each beside a
// plain memory copy of the same number of output bytes, in output megapixels a
// second; and the area path's peak working memory (beyond its result), which
// must follow the widths only: doubling the heights leaves it as it is.
#include <malloc.h>

#include <cstring>
#include <vector>

#include "bench/image/bench_clock.h"
#include "image/image_alloc.h"
#include "image/scale.h"

namespace {

void FillPicture(Bitmap* b) {
  for (int32_t y = 0; y < b->height; ++y) {
    uint8_t* row = b->pixels + static_cast<size_t>(y) * b->bytesPerLine;
    for (int32_t i = 0; i < b->width * 3; ++i) row[i] = static_cast<uint8_t>(i * 7 + y * 3);
  }
}

// Arguments: source width, height, result width, height.
void ScaleBeside(benchmark::State& state) {
  Bitmap source, result;
  BitmapCreate(&source, BITMAP_BGR, 1, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  FillPicture(&source);
  auto width = static_cast<int32_t>(state.range(2)), height = static_cast<int32_t>(state.range(3));
  size_t outBytes = size_t{static_cast<size_t>(width)} * height * 3;
  std::vector<uint8_t> from(outBytes, 1), to(outBytes);
  PairedClock clock;
  size_t extra = 0;
  for (auto _ : state) {
    ImageStartCounting();
    double scale = PairedClock::Time([&] {
      if (ScaleBitmap(&source, &result, width, height, nullptr, nullptr) != IMG_OK) state.SkipWithError("failed");
    });
    // The result's own buffer is no working memory.
    size_t peak = ImagePeakBytes(), own = malloc_usable_size(result.pixels);
    extra = peak > own ? peak - own : 0;
    BitmapFree(&result);
    double copy = PairedClock::Time([&] {
      std::memcpy(to.data(), from.data(), outBytes);
      benchmark::ClobberMemory();
    });
    clock.first += scale;
    clock.second += copy;
    state.SetIterationTime(scale + copy);
  }
  clock.Report(state, width * static_cast<double>(height) / 1e6, "ScaleBitmap_MP/s", "memcpy_MP/s");
  state.counters["extra_bytes"] = static_cast<double>(extra);
  BitmapFree(&source);
}

BENCHMARK(ScaleBeside)
    ->Name("ScaleBitmap_area")
    ->Args({4000, 3000, 1000, 750})
    ->Args({4000, 6000, 1000, 1500})  // taller: same working memory
    ->Args({8000, 3000, 2000, 750})   // wider: twice the working memory
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ScaleBeside)
    ->Name("ScaleBitmap_bilinear")
    ->Args({1000, 750, 1920, 1440})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
