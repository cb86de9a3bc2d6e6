// The vector cube kernels against the share tables: every channel value at
// every matrix position for each kernel the processor runs, seeded random
// rows of every layout, and whole 1:1 pictures with and without gamma
// through the conversion routines, which hand the kernels' leftovers to the
// tables. VORLIX_CUBE_SEED=n reruns one failing random case.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "display/cube_rows.h"
#include "expected_pixels.h"
#include "map_fixture.h"
#include "test_picture.h"

namespace {

std::vector<CubeRowKernel> Kernels() {
  std::vector<CubeRowKernel> kernels;
  const CubeRowKernel best = CubeRowKernelBest();
  if (best != CubeRowKernel::None) kernels.push_back(CubeRowKernel::Ssse3);
  if (best == CubeRowKernel::Avx2) kernels.push_back(CubeRowKernel::Avx2);
  return kernels;
}

const char* Name(CubeRowKernel kernel) { return kernel == CubeRowKernel::Avx2 ? "AVX2" : "SSSE3"; }

int Block(CubeRowKernel kernel) { return kernel == CubeRowKernel::Avx2 ? 32 : 16; }

// What the tables give for the pixel with red, green, blue at column x, row y.
int TableCube(int red, int green, int blue, int x, int y) {
  const uint8_t (*cell)[256] = ditherTables.shares[y & 7][x & 7];
  return cell[0][red] + cell[1][green] + cell[2][blue];
}

unsigned SeedOf(int k) {
  const char* forced = std::getenv("VORLIX_CUBE_SEED");
  return forced ? unsigned(std::strtoul(forced, nullptr, 10)) : 5000u + unsigned(k);
}
int CaseCount(int cases) { return std::getenv("VORLIX_CUBE_SEED") ? 1 : cases; }

class CubeRows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Kernels().empty()) GTEST_SKIP() << "no vector kernel on this processor";
  }
  DitherScope dither;
};

// One channel at v, the others 0, along one block of a row: every matrix
// column is met at every starting column and row, in both byte orders and
// pixel sizes.
TEST_F(CubeRows, EveryValueAtEveryPositionMatchesTheTables) {
  for (CubeRowKernel kernel : Kernels())
    for (int step : {3, 4})
      for (int redByte : {0, 2}) {
        const int block = Block(kernel);
        std::vector<uint8_t> pixels(size_t(step) * block);
        uint8_t out[32];
        for (int channel = 0; channel < 3; ++channel)  // red, green, blue
          for (int v = 0; v < 256; ++v) {
            const int byte = channel == 0 ? redByte : channel == 1 ? 1 : 2 - redByte;
            std::fill(pixels.begin(), pixels.end(), 0);
            for (int k = 0; k < block; ++k) pixels[size_t(step) * k + byte] = uint8_t(v);
            const int rgb[3] = {channel == 0 ? v : 0, channel == 1 ? v : 0, channel == 2 ? v : 0};
            for (int y = 0; y < 8; ++y)
              for (int x = 0; x < 8; ++x) {
                ASSERT_EQ(CubeRowDither(kernel, pixels.data(), step, redByte, x, y, block, out), block);
                for (int k = 0; k < block; ++k)
                  if (out[k] != TableCube(rgb[0], rgb[1], rgb[2], x + k, y))
                    FAIL() << Name(kernel) << " step " << step << " red at " << redByte << " channel " << channel
                           << " v " << v << " at column " << x + k << " row " << y;
              }
          }
      }
}

// Random rows of random length: whole kernel steps are done and match the
// tables, nothing past them is written.
TEST_F(CubeRows, RandomRowsMatchTheTables) {
  for (int c = 0; c < CaseCount(400); ++c) {
    const unsigned seed = SeedOf(c);
    std::mt19937 rng(seed);
    const std::vector<CubeRowKernel> kernels = Kernels();
    const CubeRowKernel kernel = kernels[rng() % kernels.size()];
    const int step = rng() % 2 ? 3 : 4, redByte = rng() % 2 ? 0 : 2;
    const int width = int(rng() % 300), x = int(rng() % 2000), y = int(rng() % 2000);
    std::vector<uint8_t> pixels(size_t(step) * width);
    for (uint8_t& b : pixels) b = uint8_t(rng());
    std::vector<uint8_t> out(size_t(width) + 1, 0xEE);
    const int done = CubeRowDither(kernel, pixels.data(), step, redByte, x, y, width, out.data());
    ASSERT_EQ(done, width - width % Block(kernel)) << "seed " << seed;
    for (int k = 0; k < done; ++k) {
      const uint8_t* p = &pixels[size_t(step) * k];
      ASSERT_EQ(out[k], TableCube(p[redByte], p[1], p[2 - redByte], x + k, y))
          << "seed " << seed << " (" << Name(kernel) << ", step " << step << ", red at " << redByte << ") pixel "
          << k;
    }
    for (int k = done; k <= width; ++k) ASSERT_EQ(out[k], 0xEE) << "seed " << seed << " pixel " << k;
  }
}

// Whole 1:1 pictures of every direct type, with and without gamma, in
// rectangles that start anywhere: the kernels, the gamma stretches and the
// table-dithered tails add up to the dithering rule.
TEST(CubeRowsInPictures, RandomRectanglesMatchTheRule) {
  DitherScope dither;
  const uint16_t types[] = {BITMAP_RGB, BITMAP_BGR, BITMAP_RGBA, BITMAP_BGRA};
  for (int c = 0; c < CaseCount(40); ++c) {
    const unsigned seed = SeedOf(c);
    std::mt19937 rng(seed);
    const uint16_t type = types[rng() % 4];
    const bool bgr = type == BITMAP_BGR || type == BITMAP_BGRA, gamma = rng() % 2;
    const int width = 1 + int(rng() % 700), height = 1 + int(rng() % 6);
    TestPicture picture(type, width, height);
    for (uint8_t& b : picture.pixels) b = uint8_t(rng());
    TestMap t(width, height, 8);
    if (gamma) DisplayMapSetGamma(&t.map, 0.6);
    ASSERT_EQ(t.prepare(picture.bitmap, width, height, 8), 1) << "seed " << seed;
    const int x = int(rng() % width), y = int(rng() % height);
    t.convert(x, y, width - x, height - y);
    auto g = [&](uint8_t v) { return gamma ? t.map.gammaTable[v] : v; };
    for (int k = 0; k < height - y; ++k)
      for (int i = 0; i < width - x; ++i) {
        const uint8_t* p = picture.pixel(x + i, y + k);
        const int red = g(p[bgr ? 2 : 0]), green = g(p[1]), blue = g(p[bgr ? 0 : 2]);
        ASSERT_EQ(t.out(k)[i], ExpectedCube(red, green, blue, x + i, y + k))
            << "seed " << seed << " type " << type << " gamma " << gamma << " at " << x + i << "," << y + k;
      }
  }
}

}  // namespace
