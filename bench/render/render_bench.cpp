// How much faster than the show plays vorlix-render turns it into a video:
// a 20-picture 1920x1080 show with eight transition effects and two seconds
// a picture, at 30 frames a second, in each format, beside the player alone
// on a virtual screen of the same size (what rendering costs on top of
// playing). The counter x_real_time is the show's length over the wall
// time; above 1 is faster than real time.
#include <benchmark/benchmark.h>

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

std::vector<uint8_t> Picture(int index) {
  const int width = 1920, height = 1080;
  std::vector<uint8_t> pixels(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
      p[0] = uint8_t(x * 255 / width + index * 37);
      p[1] = uint8_t(y * 255 / height + index * 91);
      p[2] = uint8_t((x + y) / 16 % 2 ? 40 * index : 255 - 9 * index);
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

void BM_PlayerAlone1080p(benchmark::State& state) {
  Run(state, "VORLIX_SCREEN=virtual:1920x1080x32 " + Show().show + " >/dev/null");
}

void BM_Render1080p30(benchmark::State& state, const char* format) {
  const std::string out = (Show().folder / (std::string("video.") + format)).string();
  Run(state, std::string(VORLIX_RENDER) + " -q " + Show().show + " -o " + out + " --format " + format);
}

BENCHMARK(BM_PlayerAlone1080p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Render1080p30, mp4, "mp4")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Render1080p30, webm, "webm")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Render1080p30, webm_av1, "webm-av1")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
