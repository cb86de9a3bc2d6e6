// The ARM64 player beside the x86-64 one, both run through qemu's user-mode
// emulator on this machine: the time from starting a show of one 12-megapixel
// photograph to its end on the virtual screen (start-up, the decode and the
// first picture), and each player's size; the x86-64 player natively for
// scale. Under emulation neither time is what a real machine shows, and
// emulated vector code runs slower than plain code, so each player runs
// again with libjpeg-turbo's SIMD code switched off (JSIMD_FORCENONE): a
// build that lost its SIMD code shows the same time both ways. Skips itself
// without the ARM64 player or qemu.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/jpeg_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<unsigned char> Photo(int width, int height) {
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
  uint8_t* p = pixels.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, p += 3) {
      const double d = std::hypot(x - width / 2.0, y - height / 2.0);
      p[0] = static_cast<uint8_t>(255 * x / width);
      p[1] = static_cast<uint8_t>(127 + 120 * std::cos(d / 17.0));
      p[2] = static_cast<uint8_t>(255 * y / height);
    }
  return EncodeJpeg(pixels.data(), width, height, 3);
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The scratch folder with the picture, the script and both shows, made once.
struct Shows {
  std::string dir, x86, arm, script;
  bool ok = false;
  ~Shows() {
    if (!dir.empty()) std::system(("rm -rf " + Quote(dir)).c_str());
  }
};

void Pack(Shows* s) {
  char pattern[] = "/tmp/vorlix-bench-emulated-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return;
  s->dir = pattern;
  mkdir((s->dir + "/pictures").c_str(), 0755);
  if (!WriteJpegFile((s->dir + "/pictures/photo.jpg").c_str(), Photo(4000, 3000))) return;
  s->script = s->dir + "/script.txt";
  FILE* script = fopen(s->script.c_str(), "w");
  if (script == nullptr) return;
  fputs("100 key Escape\n", script);
  fclose(script);
  s->x86 = s->dir + "/show-x86-64";
  s->arm = s->dir + "/show-arm64";
  const std::string pack = Quote(VORLIX_PACK) + " --quiet --no-sync ";
  const std::string pictures = Quote(s->dir + "/pictures");
  s->ok = std::system((pack + "--target linux-x86-64 -o " + Quote(s->x86) + ' ' + pictures).c_str()) == 0 &&
          std::system((pack + "--target linux-arm64 -o " + Quote(s->arm) + ' ' + pictures).c_str()) == 0;
}

const Shows& Packed() {
  static Shows shows;
  static const bool packed = (Pack(&shows), true);
  (void)packed;
  return shows;
}

void Play(benchmark::State& state, const std::string& emulator, bool arm, bool simd = true) {
  const Shows& shows = Packed();
  if (!Exists(VORLIX_ARM64_PLAYER) || !Exists(VORLIX_ARM64_ROOT)) {
    state.SkipWithError("no ARM64 player (scripts/arm64/build.sh, then -DVORLIX_ARM64_BUILD)");
    return;
  }
  if (!emulator.empty() && std::system(("command -v " + emulator + " >/dev/null").c_str()) != 0) {
    state.SkipWithError("no qemu-user-static");
    return;
  }
  if (!shows.ok) {
    state.SkipWithError("the shows could not be packed");
    return;
  }
  const std::string show = arm ? shows.arm : shows.x86;
  std::string command = "cd " + Quote(shows.dir) + " && " + (simd ? "" : "JSIMD_FORCENONE=1 ") + "VORLIX_SCREEN=virtual:1920x1080x32 VORLIX_SCRIPT=" +
                        Quote(shows.script) + " " + emulator + (arm ? " -L " + Quote(VORLIX_ARM64_ROOT) : "") + " " +
                        Quote(show) + " >/dev/null 2>&1";
  for (auto _ : state) {
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
      state.SkipWithError("the show did not end as it should (exit code 1)");
      return;
    }
  }
  struct stat st;
  if (stat(arm ? VORLIX_ARM64_PLAYER : VORLIX_PLAYER, &st) == 0) state.counters["player_MB"] = double(st.st_size) / 1e6;
}

void BM_Start_X8664_Native(benchmark::State& state) { Play(state, "", false); }
void BM_Start_X8664_UnderQemu(benchmark::State& state) { Play(state, "qemu-x86_64-static", false); }
void BM_Start_Arm64_UnderQemu(benchmark::State& state) { Play(state, "qemu-aarch64-static", true); }
void BM_Start_X8664_UnderQemu_NoSimd(benchmark::State& state) { Play(state, "qemu-x86_64-static", false, false); }
void BM_Start_Arm64_UnderQemu_NoSimd(benchmark::State& state) { Play(state, "qemu-aarch64-static", true, false); }

}  // namespace

BENCHMARK(BM_Start_X8664_Native)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Start_X8664_UnderQemu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Start_Arm64_UnderQemu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Start_X8664_UnderQemu_NoSimd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Start_Arm64_UnderQemu_NoSimd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

BENCHMARK_MAIN();
