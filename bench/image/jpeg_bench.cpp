// JpegLoad against a bare libjpeg decode of the same 12-megapixel colour
// stream: the same library with its default parameters, every row read into
// one freshly allocated buffer. The loader's time over the bare loop's must
// stay at 1.10 or below.
#include <cstdio>
#include <cstdlib>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "bench/image/bench_clock.h"
#include "image/jpeg_load.h"
#include "tests/support/jpeg_fixture.h"

namespace {

// Decodes one generated JPEG twice per iteration, through JpegLoad and then through plain libjpeg
// calls, and adds the two times to a PairedClock. PhotoStream encodes the picture once, and each
// decoder opens its own memory file over the same bytes. The iteration time handed to the
// benchmark library is the sum of both, while the separate rates and their ratio come from Report.
constexpr int WIDTH = 4000, HEIGHT = 3000;

const std::vector<uint8_t>& PhotoStream() {
  static const std::vector<uint8_t> stream = [] {
    std::vector<uint8_t> pixels(size_t{WIDTH} * HEIGHT * 3);
    uint32_t noise = 1;
    for (int y = 0; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x) {
        // The 32-bit product wraps, which is the generator's modulus; the fixed start value gives
        // the same picture on each run.
        noise = noise * 1664525 + 1013904223;
        uint8_t* p = &pixels[(size_t{static_cast<size_t>(y)} * WIDTH + x) * 3];
        // The shift leaves 0 to 15. At the right edge the sum can wrap: 254 + 15 = 269 is stored
        // as 13.
        p[0] = static_cast<uint8_t>(x * 255 / WIDTH + (noise >> 28));
        p[1] = static_cast<uint8_t>((x / 7 + y / 5) % 200 + (noise >> 29));
        p[2] = static_cast<uint8_t>(y * 255 / HEIGHT);
      }
    return EncodeJpeg(pixels.data(), WIDTH, HEIGHT, 3);
  }();
  return stream;
}

FILE* OpenStream(const std::vector<uint8_t>& stream) {
  return fmemopen(const_cast<uint8_t*>(stream.data()), stream.size(), "rb");
}

void BareDecode(const std::vector<uint8_t>& stream) {
  FILE* file = OpenStream(stream);
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  // The output size is settled by jpeg_start_decompress, so the buffer can only be measured after
  // it.
  size_t rowBytes = size_t{cinfo.output_width} * cinfo.output_components;
  auto* rows = static_cast<uint8_t*>(std::malloc(rowBytes * cinfo.output_height));
  while (cinfo.output_scanline < cinfo.output_height) {
    // libjpeg advances output_scanline itself, so it serves both as loop counter and as the index
    // of the row to fill.
    JSAMPROW row = rows + cinfo.output_scanline * rowBytes;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  benchmark::DoNotOptimize(rows[0]);
  std::free(rows);
  std::fclose(file);
}

void LoadWithJpegLoad(const std::vector<uint8_t>& stream, benchmark::State& state) {
  FILE* file = OpenStream(stream);
  Bitmap bitmap{};
  if (JpegLoad(file, &bitmap, 0) != IMG_OK) state.SkipWithError("JpegLoad failed");
  benchmark::DoNotOptimize(bitmap.pixels);
  BitmapFree(&bitmap);
  std::fclose(file);
}

void BM_JpegLoad12MP(benchmark::State& state) {
  // Fetched before the loop, so that generating and encoding the picture is not timed.
  const std::vector<uint8_t>& stream = PhotoStream();
  PairedClock clock;
  for (auto _ : state) {
    double load = PairedClock::Time([&] { LoadWithJpegLoad(stream, state); });
    double bare = PairedClock::Time([&] { BareDecode(stream); });
    clock.first += load;
    clock.second += bare;
    state.SetIterationTime(load + bare);
  }
  clock.Report(state, WIDTH * HEIGHT / 1e6, "JpegLoad_MP/s", "bare_libjpeg_MP/s");
}
BENCHMARK(BM_JpegLoad12MP)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
