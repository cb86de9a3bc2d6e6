// Conversion speed against its baselines in the same run: a 1:1 24-bit row
// against memcpy of the same bytes, dithering into the cube in pixels per
// second beside it (the vector kernels 1:1 and alone, the tables on a
// widened picture), and a 2x vertical enlargement (half the rows copied)
// against a picture of the same output size whose rows all differ.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "display/convert.h"
#include "display/cube_rows.h"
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

// The table path for comparison: 960 x 1080 widened to 1920 x 1080 is not 1:1.
void BM_ConvertBgrToCube_WidenOnly(benchmark::State& state) {
  Picture picture(W / 2, H);
  Prepared p(picture, W, H, 8);
  for (auto _ : state) {
    p.run();
    benchmark::ClobberMemory();
  }
  SetRate(state, int64_t(W) * H, int64_t(W) * H);
}
BENCHMARK(BM_ConvertBgrToCube_WidenOnly);

// Each vector kernel the processor runs on its own, over the 1:1 rows.
void BM_CubeRowDither(benchmark::State& state, CubeRowKernel kernel) {
  const CubeRowKernel best = CubeRowKernelBest();
  if (best == CubeRowKernel::None || (kernel == CubeRowKernel::Avx2 && best != CubeRowKernel::Avx2)) {
    state.SkipWithError("kernel not available on this processor");
    return;
  }
  Picture picture(W, H);
  std::vector<uint8_t> out(size_t(W) * H);
  for (auto _ : state) {
    for (int y = 0; y < H; ++y)
      CubeRowDither(kernel, picture.pixels.data() + size_t(y) * picture.bitmap.bytesPerLine, 3, 2, 0, y, W,
                    out.data() + size_t(y) * W);
    benchmark::ClobberMemory();
  }
  SetRate(state, int64_t(W) * H, int64_t(W) * H);
}
BENCHMARK_CAPTURE(BM_CubeRowDither, Ssse3, CubeRowKernel::Ssse3);
BENCHMARK_CAPTURE(BM_CubeRowDither, Avx2, CubeRowKernel::Avx2);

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
