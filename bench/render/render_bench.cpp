// How much faster than the show plays vorlix-render turns it into a video,
// and how close the video stays to the screen: a 20-picture 1920x1080 show
// of photo-like pictures (gradients under noise of several scales) with
// eight transition effects and two seconds a picture, at 30 frames a
// second, in each format, beside the player alone on a virtual screen of
// the same size (what rendering costs on top of playing) and beside ffmpeg
// making the same slideshow (the same pictures, two seconds each and a
// one-second cross-fade) with the same H.264 encoder at its usual rate
// factor. The counter x_real_time is the show's length over the wall time;
// above 1 is faster than real time. ssim_y is ffmpeg's SSIM of the luma
// against vorlix-render's own lossless render of the show (1 is identical),
// megabytes the video's size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/jpeg_fixture.h"

namespace fs = std::filesystem;

namespace {

struct BenchShow {
  fs::path folder;
  std::string show;
  double seconds = 0;  // the show's length on the virtual clock
};

// Smooth noise: a coarse grid of random levels, interpolated.
struct CoarseNoise {
  int cell;
  std::vector<uint8_t> grid;
  int columns;
  CoarseNoise(int cellSize, int width, int height, uint32_t seed) : cell(cellSize), columns(width / cellSize + 2) {
    grid.resize(size_t(columns) * (height / cellSize + 2));
    for (uint8_t& g : grid) g = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  }
  int at(int x, int y) const {
    const int gx = x / cell, gy = y / cell, fx = x % cell, fy = y % cell;
    auto g = [&](int cx, int cy) { return int(grid[size_t(cy) * columns + cx]); };
    const int top = g(gx, gy) * (cell - fx) + g(gx + 1, gy) * fx;
    const int bottom = g(gx, gy + 1) * (cell - fx) + g(gx + 1, gy + 1) * fx;
    return (top * (cell - fy) + bottom * fy) / (cell * cell);
  }
};

std::vector<uint8_t> Picture(int index) {
  const int width = 1920, height = 1080;
  std::vector<uint8_t> pixels(size_t(width) * height * 3);
  const CoarseNoise large(240, width, height, 7u + index), medium(24, width, height, 99u + index);
  uint32_t fine = 5u + index;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
      const int sky = (x * 120 / width + y * 80 / height + index * 23) % 160;
      const int texture = (large.at(x, y) + medium.at(x, y)) / 4;
      fine = fine * 1103515245u + 12345u;
      const int grain = int(fine >> 28) - 8;
      p[0] = uint8_t(std::clamp(sky + texture / 2 + grain, 0, 255));
      p[1] = uint8_t(std::clamp(texture + sky / 3 + grain, 0, 255));
      p[2] = uint8_t(std::clamp(200 - sky / 2 + texture / 3 + grain, 0, 255));
    }
  return EncodeJpeg(pixels.data(), width, height, 3);
}

// The length from the player's trace: first picture to exit.
double TracedSeconds(const fs::path& trace) {
  std::ifstream in(trace);
  unsigned long long time = 0, first = 0, end = 0;
  bool seen = false;
  std::string event;
  while (in >> time && std::getline(in >> std::ws, event)) {
    if (!seen && event.rfind("title \"", 0) == 0 && event != "title \"Slide Show\"") first = time, seen = true;
    if (event.rfind("exit", 0) == 0) end = time;
  }
  return double(end - first) / 1000.0;
}

const BenchShow& Show() {
  static BenchShow s = [] {
    BenchShow b;
    b.folder = fs::temp_directory_path() / "vorlix-bench-render";
    fs::remove_all(b.folder);
    fs::create_directories(b.folder / "pictures");
    for (int i = 0; i < 20; ++i) {
      char name[32];
      snprintf(name, sizeof name, "%02d.jpg", i);
      const std::vector<uint8_t> jpeg = Picture(i);
      WriteJpegFile((b.folder / "pictures" / name).c_str(), jpeg);
    }
    b.show = (b.folder / "show").string();
    const std::string pack = std::string(VORLIX_PACK) + " -q -o " + b.show +
                             " --caption name --show-captions --effects "
                             "fade,wipe-from-left,box-out,blinds-v,slide-from-top,doors-open-h,strips,cross-out "
                             "--delay 2 --no-loop " + (b.folder / "pictures").string();
    if (std::system(pack.c_str()) != 0) return b;
    const std::string play = "VORLIX_SCREEN=virtual:1920x1080x32 VORLIX_TRACE=" + (b.folder / "trace").string() +
                             " " + b.show + " >/dev/null";
    if (std::system(play.c_str()) >= 0) b.seconds = TracedSeconds(b.folder / "trace");
    return b;
  }();
  return s;
}

void Run(benchmark::State& state, const std::string& command) {
  const BenchShow& show = Show();
  if (show.seconds <= 0) {
    state.SkipWithError("the show could not be made or played");
    return;
  }
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) < 0) state.SkipWithError("could not run");
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["x_real_time"] = show.seconds * double(state.iterations()) / wall;
}

// SSIM of the luma of `video` against the lossless render, from ffmpeg's
// summary line ("SSIM Y:0.97... U:..."); 0 when ffmpeg is missing.
double SsimY(const std::string& video, const std::string& lossless) {
  const std::string log = video + ".ssim";
  const std::string command = "ffmpeg -hide_banner -nostats -i " + video + " -i " + lossless +
                              " -lavfi ssim -f null - 2>" + log;
  if (std::system(command.c_str()) != 0) return 0;
  std::ifstream in(log);
  std::string line;
  double y = 0;
  while (std::getline(in, line)) {
    const size_t at = line.find("SSIM Y:");
    if (at != std::string::npos) y = std::atof(line.c_str() + at + 7);
  }
  return y;
}

const std::string& Lossless() {
  static const std::string path = [] {
    const std::string out = (Show().folder / "lossless.mkv").string();
    const std::string command = std::string(VORLIX_RENDER) + " -q " + Show().show + " -o " + out +
                                " --format mkv-lossless";
    return std::system(command.c_str()) == 0 ? out : std::string();
  }();
  return path;
}

void Score(benchmark::State& state, const std::string& video) {
  std::error_code failed;
  const auto bytes = fs::file_size(video, failed);
  if (!failed) state.counters["megabytes"] = double(bytes) / 1e6;
  if (!Lossless().empty()) state.counters["ssim_y"] = SsimY(video, Lossless());
}

void BM_PlayerAlone1080p(benchmark::State& state) {
  Run(state, "VORLIX_SCREEN=virtual:1920x1080x32 " + Show().show + " >/dev/null");
}

void BM_Render1080p30(benchmark::State& state, const char* format) {
  const std::string out = (Show().folder / (std::string("video.") + format)).string();
  Run(state, std::string(VORLIX_RENDER) + " -q " + Show().show + " -o " + out + " --format " + format);
  Score(state, out);
}

// ffmpeg's slideshow of the same pictures: each shown for the show's two
// seconds, then a one-second cross-fade into the next (61 s against the
// show's 59), libx264 at rate factor 21 with the fast preset, the settings
// people reach for.
std::string FfmpegSlideshow(const std::string& out) {
  std::string inputs, chain;
  std::string last = "[0:v]";
  for (int i = 0; i < 20; ++i) {
    char name[32];
    snprintf(name, sizeof name, "%02d.jpg", i);
    inputs += " -loop 1 -framerate 30 -t 4 -i " + (Show().folder / "pictures" / name).string();
    if (i == 0) continue;
    const std::string next = "[f" + std::to_string(i) + "]";
    chain += last + "[" + std::to_string(i) + ":v]xfade=transition=fade:duration=1:offset=" + std::to_string(3 * i) +
             next + ";";
    last = next;
  }
  chain.pop_back();
  return "ffmpeg -hide_banner -loglevel error -y" + inputs + " -filter_complex '" + chain + "' -map '" + last +
         "' -c:v libx264 -crf 21 -preset fast -pix_fmt yuv420p " + out;
}

void BM_FfmpegSlideshow1080p30(benchmark::State& state) {
  const std::string out = (Show().folder / "ffmpeg.mp4").string();
  Run(state, FfmpegSlideshow(out));
  std::error_code failed;
  const auto bytes = fs::file_size(out, failed);
  if (!failed) state.counters["megabytes"] = double(bytes) / 1e6;
}

BENCHMARK(BM_PlayerAlone1080p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Render1080p30, mp4, "mp4")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Render1080p30, webm, "webm")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Render1080p30, webm_av1, "webm-av1")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
// The same encoder settings in ffmpeg on vorlix-render's lossless video:
// how close ffmpeg's usual H.264 comes to the very frames ours encodes.
void BM_FfmpegFromLossless1080p30(benchmark::State& state) {
  if (Lossless().empty()) {
    state.SkipWithError("no lossless render");
    return;
  }
  const std::string out = (Show().folder / "ffmpeg-lossless.mp4").string();
  Run(state, "ffmpeg -hide_banner -loglevel error -y -i " + Lossless() +
                 " -c:v libx264 -crf 21 -preset fast -pix_fmt yuv420p -an " + out);
  Score(state, out);
}

BENCHMARK(BM_FfmpegSlideshow1080p30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FfmpegFromLossless1080p30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
