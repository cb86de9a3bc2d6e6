// Conversion speed against its baselines in the same run: a 1:1 24-bit row
// against memcpy of the same bytes, dithering into the cube in pixels per
// second beside it, and a 2x vertical enlargement (half the rows copied)
// against a picture of the same output size whose rows all differ.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "display/convert.h"
#include "display/display_map.h"
#include "display/dither_tables.h"

namespace {

constexpr int W = 1920, H = 1080;

struct Picture {
  Bitmap bitmap{};
  std::vector<uint8_t> pixels;
  Picture(int width, int height) {
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bytesPerLine = (3 * width + 3) & ~3;
    bitmap.type = BITMAP_BGR;
    bitmap.bytesPerPixel = bitmap.samplesPerPixel = 3;
    bitmap.bitsPerSample = 8;
    bitmap.colourCount = 256;
    pixels.resize(size_t(bitmap.bytesPerLine) * height);
    std::mt19937 random(1);
    for (uint8_t& b : pixels) b = uint8_t(random());
    bitmap.pixels = pixels.data();
  }
};

struct Prepared {
  DisplayMap map{};
  Prepared(const Picture& picture, int dw, int dh, int depth) {
    DitherTablesBuild(6, 6, 6);
    DisplayMapSetBufferAtDepth(&map, dw, dh, 1, depth);
    int own = 0;
    DisplayMapBuild(&map, &picture.bitmap, dw, dh, MAP_BUILD_PALETTE, depth, nullptr, &own);
  }
  ~Prepared() { DisplayMapReleaseMemory(&map); }
  void run() { map.convert(&map, 0, 0, map.displayWidth, map.displayHeight); }
};

void SetRate(benchmark::State& state, int64_t pixels, int64_t bytes) {
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_Memcpy1920x1080x3(benchmark::State& state) {
  Picture picture(W, H);
  std::vector<uint8_t> out(picture.pixels.size());
  for (auto _ : state) {
    std::memcpy(out.data(), picture.pixels.data(), out.size());
    benchmark::ClobberMemory();
  }
  SetRate(state, int64_t(W) * H, int64_t(out.size()));
}
BENCHMARK(BM_Memcpy1920x1080x3);

void BM_ConvertBgr24_1to1(benchmark::State& state) {
  Picture picture(W, H);
  Prepared p(picture, W, H, 24);
  for (auto _ : state) {
    p.run();
    benchmark::ClobberMemory();
  }
  SetRate(state, int64_t(W) * H, int64_t(picture.pixels.size()));
}
BENCHMARK(BM_ConvertBgr24_1to1);

void BM_ConvertBgrToCube_1to1(benchmark::State& state) {
  Picture picture(W, H);
  Prepared p(picture, W, H, 8);
  for (auto _ : state) {
    p.run();
    benchmark::ClobberMemory();
  }
  SetRate(state, int64_t(W) * H, int64_t(W) * H);
}
BENCHMARK(BM_ConvertBgrToCube_1to1);

// Every output row converted: 960 x 1080 widened to 1920 x 1080.
void BM_ConvertBgr24_WidenOnly(benchmark::State& state) {
  Picture picture(W / 2, H);
  Prepared p(picture, W, H, 24);
  for (auto _ : state) {
    p.run();
    benchmark::ClobberMemory();
  }
  SetRate(state, int64_t(W) * H, int64_t(W) * H * 3);
}
BENCHMARK(BM_ConvertBgr24_WidenOnly);

// Same output, but 960 x 540 enlarged both ways: every second row is a copy.
void BM_ConvertBgr24_Enlarge2x(benchmark::State& state) {
  Picture picture(W / 2, H / 2);
  Prepared p(picture, W, H, 24);
  for (auto _ : state) {
    p.run();
    benchmark::ClobberMemory();
  }
  SetRate(state, int64_t(W) * H, int64_t(W) * H * 3);
}
BENCHMARK(BM_ConvertBgr24_Enlarge2x);

}  // namespace
