// The view's costs, each beside its baseline in the same run:
// - a full repaint of a 1920 x 1080 direct picture at 32 bits beside memcpy
//   of the screen's bytes, and at 8 bits (dithered) beside the 32-bit repaint;
// - CBmpSetBitmap of a 12-megapixel picture in FitWindow on a 1920 x 1080
//   screen (layout, preparation, first paint) beside JpegLoad of the picture;
// - the smoothing job 4000 x 3000 -> 1920 x 1440 beside the resampler alone.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/cube_palette.h"
#include "image/jpeg_load.h"
#include "image/scale.h"
#include "screen/virtual/virtual_screen.h"
#include "view/cbmp.h"
#include "view_stage.h"
#include "view/scale_job.h"

namespace {

// A photograph-like 4000 x 3000 JPEG: smooth gradients with rings.
const std::vector<unsigned char>& Jpeg12MP() {
  static std::vector<unsigned char> bytes;
  if (!bytes.empty()) return bytes;
  const int width = 4000, height = 3000;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double d = std::hypot(x - width / 2.0, y - height / 2.0);
      row[3 * x] = static_cast<unsigned char>(255 * x / width);
      row[3 * x + 1] = static_cast<unsigned char>(127 + 120 * std::cos(d / 23.0));
      row[3 * x + 2] = static_cast<unsigned char>(255 * y / height);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  bytes.assign(out, out + size);
  std::free(out);
  return bytes;
}

Bitmap* Load12MP() {
  const std::vector<unsigned char>& jpeg = Jpeg12MP();
  FILE* file = fmemopen(const_cast<unsigned char*>(jpeg.data()), jpeg.size(), "rb");
  Bitmap* picture = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));
  JpegLoad(file, picture, 0);
  std::fclose(file);
  return picture;
}

using benchview::Stage;

Bitmap* Picture1080p() {
  Bitmap* picture = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));
  BitmapCreate(picture, BITMAP_BGR, 4, 1920, 1080);
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < picture->bytesPerLine; ++x)
      picture->pixels[size_t(y) * picture->bytesPerLine + x] = static_cast<uint8_t>(x * 7 + y * 3);
  return picture;
}

void BM_MemcpyScreen32(benchmark::State& state) {
  std::vector<uint8_t> from(size_t(1920) * 1080 * 4, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}

void Repaint(benchmark::State& state, int depth) {
  Stage stage(1920, 1080, depth);
  CBmpSetBitmap(stage.view, Picture1080p(), 1, 1);
  Stage::Pump();
  for (auto _ : state) {
    InvalidateRect(stage.view, nullptr, FALSE);
    UpdateWindow(stage.view);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1920 * 1080);
}

void BM_Repaint1080p32(benchmark::State& state) { Repaint(state, 32); }
void BM_Repaint1080p8(benchmark::State& state) { Repaint(state, 8); }

void BM_JpegLoad12MP(benchmark::State& state) {
  Jpeg12MP();
  for (auto _ : state) {
    Bitmap* picture = Load12MP();
    benchmark::DoNotOptimize(picture->pixels);
    BitmapFree(picture);
    std::free(picture);
  }
}

void BM_SetBitmap12MP(benchmark::State& state) {
  Stage stage(1920, 1080, 32);
  Bitmap* picture = Load12MP();
  for (auto _ : state) {
    CBmpSetBitmap(stage.view, picture, 0, 1);
    UpdateWindow(stage.view);
  }
  CBmpSetBitmap(stage.view, nullptr, 0, 1);
  BitmapFree(picture);
  std::free(picture);
}

void BM_ScaleBitmap4000To1920(benchmark::State& state) {
  Bitmap* picture = Load12MP();
  for (auto _ : state) {
    Bitmap result{};
    ScaleBitmap(picture, &result, 1920, 1440, nullptr, nullptr);
    BitmapFree(&result);
  }
  BitmapFree(picture);
  std::free(picture);
}

// The job as the layout runs it: a worker started, waited for, its result taken.
void BM_ScaleJob4000To1920(benchmark::State& state) {
  Stage stage(1920, 1440, 32);
  CBmpSetRenderMode(stage.view, CBMP_RENDER_SMOOTH_REDUCE, 0);
  CBmp* view = CBmpFromWindow(stage.view);
  Bitmap* picture = Load12MP();
  view->bitmap = picture;  // held without a layout, so only the job is timed
  for (auto _ : state) {
    const Bitmap* smoothed = PictureForSize(view, 1920, 1440);
    benchmark::DoNotOptimize(smoothed);
    state.PauseTiming();
    BitmapFree(&view->smoothed);
    state.ResumeTiming();
  }
  view->bitmap = nullptr;
  BitmapFree(picture);
  std::free(picture);
}

// On a shared machine the fastest of several runs is the steadiest figure.
double Fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

#define VIEW_BENCHMARK(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Fastest)

VIEW_BENCHMARK(BM_MemcpyScreen32);
VIEW_BENCHMARK(BM_Repaint1080p32);
VIEW_BENCHMARK(BM_Repaint1080p8);
VIEW_BENCHMARK(BM_JpegLoad12MP);
VIEW_BENCHMARK(BM_SetBitmap12MP);
VIEW_BENCHMARK(BM_ScaleBitmap4000To1920);
// The work runs on the worker thread: wall time is the measure.
VIEW_BENCHMARK(BM_ScaleJob4000To1920);

}  // namespace

BENCHMARK_MAIN();
