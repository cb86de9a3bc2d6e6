// Packing is a copy: vorlix-pack with the check off beside cp of the same
// files on the same disk; the tool waits for its show to reach the disk
// before renaming it into place, so it is measured beside cp followed by
// sync, and with --no-sync beside cp alone. The check's throughput in
// megapixels per second across all cores, beside one core.
// VORLIX_BENCH_PACK_MB sets the amount packed (default 256 MB). Then a
// camera's collection, and turning a picture upright both ways.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "jpeg_orient.h"
#include "picture_prepare.h"
#include "tests/support/jpeg_fixture.h"

namespace fs = std::filesystem;

namespace {

// Times shell commands and library calls over two scratch folders that are built on first use and
// deleted when the process exits normally. RunShell runs the copying and packing commands over
// Corpus's pack folder, and CheckWith hands its check folder to PreparePictures. PackCamera runs a
// packing tool over Camera's folder, while TurnWith turns Camera's in-memory JPEG without touching
// the disk. Because both folders sit behind function-local statics, a run filtered to one group
// builds only the folder it needs.
constexpr size_t FILE_MB = 8;

// Built with snprintf: GCC 12 warns falsely about std::string concatenation here.
std::string NumberedName(const fs::path& folder, const char* stem, size_t number) {
  // The longest name fits: "IMG_", 20 digits for the largest 64-bit number, ".jpg" and the
  // terminator make 29 bytes.
  char name[32];
  snprintf(name, sizeof name, "%s%zu.jpg", stem, number);
  return (folder / name).string();
}

std::vector<uint8_t> NoisyPicture(int width, int height, uint32_t seed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  std::mt19937 random(seed);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // i / 3 is the pixel index and its remainder by width the column, so the three channels share
    // a ramp but get separate noise. In a 2048-wide picture the last column can wrap: 255 + 31 =
    // 286 is stored as 30.
    pixels[i] = static_cast<uint8_t>((i / 3 % width) / 8 + (random() & 31));
  }
  return EncodeJpeg(pixels.data(), width, height, 3);
}

// A scratch folder of pictures, made once per process.
struct Corpus {
  fs::path root;
  std::vector<std::string> packFiles;
  uint64_t packBytes = 0;
  std::vector<std::string> checkFiles;
  int64_t checkPixels = 0;

  Corpus() {
    std::string pattern = (fs::temp_directory_path() / "vorlix-bench-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, and it
    // creates the folder at once.
    root = mkdtemp(pattern.data());
    fs::create_directories(root / "pack");
    fs::create_directories(root / "check");
    const char* mb = getenv("VORLIX_BENCH_PACK_MB");
    // The shift turns megabytes into bytes: 256 becomes 268435456. Text that does not start with a
    // number counts as 0, and then no pack file is written.
    size_t total = (mb ? std::strtoull(mb, nullptr, 10) : 256) << 20;
    std::vector<uint8_t> head = NoisyPicture(64, 64, 1);
    std::vector<char> filler(FILE_MB << 20);
    std::mt19937 random(7);
    for (char& c : filler) c = static_cast<char>(random());
    // Whole files are written until the total is reached, so the amount is rounded up to a
    // multiple of 8 MB: 250 gives 32 files, just as 256 does.
    for (size_t i = 0; packBytes < total; ++i) {
      std::string path = NumberedName(root / "pack", "p", i);
      std::ofstream out(path, std::ios::binary);
      // A pack file is a small real JPEG followed by random bytes. It therefore begins as a
      // picture does, yet its size costs no encoding.
      out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
      out.write(filler.data(), static_cast<std::streamsize>(filler.size() - head.size()));
      packFiles.push_back(path);
      // The filler was cut short by the length of the head, so filler.size() is exactly the size
      // of the finished file.
      packBytes += filler.size();
    }
    for (int i = 0; i < 32; ++i) {
      // The index is the seed, so the 32 pictures differ in content.
      std::vector<uint8_t> jpeg = NoisyPicture(2048, 1536, static_cast<uint32_t>(i));
      std::string path = NumberedName(root / "check", "c", static_cast<size_t>(i));
      // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
      // file before anything reads it.
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                  static_cast<std::streamsize>(jpeg.size()));
      checkFiles.push_back(path);
      checkPixels += 2048 * 1536;
    }
  }
  ~Corpus() {
    std::error_code code;
    // The overload taking an error code reports failure without throwing; an exception leaving a
    // destructor would end the process.
    fs::remove_all(root, code);
  }
};

Corpus& TheCorpus() {
  static Corpus corpus;
  return corpus;
}

void RunShell(benchmark::State& state, const std::string& command, const std::string& cleanup) {
  Corpus& c = TheCorpus();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
    // Deleting the output is kept off the clock, and it lets the next iteration write new files
    // instead of overwriting old ones.
    state.PauseTiming();
    std::system(cleanup.c_str());
    state.ResumeTiming();
  }
  // The rate counts the bytes read from the pack folder, whatever the command wrote, so the
  // figures share one scale.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.packBytes));
}

void BM_CopyWithCp(benchmark::State& state) {
  Corpus& c = TheCorpus();
  fs::create_directories(c.root / "copy");
  std::string copy = (c.root / "copy").string();
  // The wildcards are left unquoted on purpose: the shell started by std::system expands them.
  RunShell(state, "cp " + (c.root / "pack").string() + "/*.jpg " + copy + "/", "rm -f " + copy + "/*");
}

void BM_CopyWithCpAndSync(benchmark::State& state) {
  Corpus& c = TheCorpus();
  fs::create_directories(c.root / "copy");
  std::string copy = (c.root / "copy").string();
  // The second wildcard is expanded after cp has succeeded, so it names the fresh copies and sync
  // waits for those files.
  RunShell(state, "cp " + (c.root / "pack").string() + "/*.jpg " + copy + "/ && sync " + copy + "/*",
           "rm -f " + copy + "/*");
}

void BM_PackWithoutCheck(benchmark::State& state) {
  Corpus& c = TheCorpus();
  std::string show = (c.root / "show").string();
  // VORLIX_PACK is a string literal supplied by the build; wrapping it in std::string is what lets
  // the pieces be joined with +.
  RunShell(state, std::string(VORLIX_PACK) + " -q --no-check -o " + show + " " + (c.root / "pack").string(),
           "rm -f " + show);
}

void BM_PackWithoutCheckOrSync(benchmark::State& state) {
  Corpus& c = TheCorpus();
  std::string show = (c.root / "show").string();
  RunShell(state, std::string(VORLIX_PACK) + " -q --no-check --no-sync -o " + show + " " + (c.root / "pack").string(),
           "rm -f " + show);
}

void CheckWith(benchmark::State& state, int jobs) {
  Corpus& c = TheCorpus();
  for (auto _ : state) {
    PrepareSettings settings;
    settings.jobs = jobs;
    // The results are destroyed at the end of the iteration, so their release is timed with the
    // work.
    std::vector<PreparedPicture> checks = PreparePictures(c.checkFiles, settings);
    if (checks.empty() || !checks[0].ok) state.SkipWithError("a picture failed its check");
  }
  // kIsRate divides the value by the elapsed time, so it has to hold the total over the
  // iterations: 32 pictures of 2048 x 1536 are about 100.7 megapixels per pass.
  state.counters["MP/s"] = benchmark::Counter(static_cast<double>(c.checkPixels) * 1e-6 * state.iterations(),
                                              benchmark::Counter::kIsRate);
}

void BM_CheckOneCore(benchmark::State& state) { CheckWith(state, 1); }
void BM_CheckAllCores(benchmark::State& state) { CheckWith(state, 0); }

// A camera collection: 150 12-megapixel JPEGs (4032 x 3024, as phones take
// them) that need nothing, packed as they are, and the same reduced to
// 1920 x 1080 on all cores. VORLIX_BENCH_BASELINE_PACK names an earlier
// vorlix-pack to time the same work beside this one.
struct Camera {
  fs::path root;
  std::vector<uint8_t> portrait;  // one picture, for the turning figures
  Camera() {
    std::string pattern = (fs::temp_directory_path() / "vorlix-camera-XXXXXX").string();
    root = mkdtemp(pattern.data());
    fs::create_directories(root / "pictures");
    std::vector<uint8_t> pixels(size_t{4032} * 3024 * 3);
    std::mt19937 random(3);
    // The same ramp and noise as in NoisyPicture, scaled for the greater width: column 4031 gives
    // 251, and noise of 5 or more wraps it past 255.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i / 3 % 4032) / 16 + (random() & 15));
    portrait = EncodeJpeg(pixels.data(), 4032, 3024, 3);
    // The 150 files hold identical bytes, so the costly encoding happens once and the tool still
    // has 150 files to read.
    for (size_t i = 0; i < 150; ++i) {
      std::ofstream(NumberedName(root / "pictures", "IMG_", i), std::ios::binary)
          .write(reinterpret_cast<const char*>(portrait.data()), static_cast<std::streamsize>(portrait.size()));
    }
  }
  ~Camera() {
    std::error_code code;
    fs::remove_all(root, code);
  }
};

Camera& TheCamera() {
  static Camera camera;
  return camera;
}

void PackCamera(benchmark::State& state, const std::string& tool, const std::string& options) {
  Camera& c = TheCamera();
  std::string show = (c.root / "show").string();
  // Empty options leave two spaces in a row, which the shell treats as one separator.
  std::string command = tool + " -q --no-sync " + options + " -o " + show + " " + (c.root / "pictures").string();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
    state.PauseTiming();
    // The show is removed off the clock, so a later run does not find the earlier one's output in
    // place.
    fs::remove(show);
    state.ResumeTiming();
  }
  state.counters["MP/s"] =
      benchmark::Counter(150 * 4032.0 * 3024 * 1e-6 * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_Camera150AsTheyAre(benchmark::State& state) { PackCamera(state, VORLIX_PACK, ""); }
void BM_Camera150AsTheyAreEarlierTool(benchmark::State& state) {
  const char* earlier = getenv("VORLIX_BENCH_BASELINE_PACK");
  // Leaves before the timing loop starts, so without the variable this entry shows a message in
  // place of a figure.
  if (earlier == nullptr) {
    state.SkipWithError("VORLIX_BENCH_BASELINE_PACK names no earlier vorlix-pack");
    return;
  }
  PackCamera(state, earlier, "");
}
void BM_Camera150MaxSize1920x1080(benchmark::State& state) { PackCamera(state, VORLIX_PACK, "--max-size 1920x1080"); }

void TurnWith(benchmark::State& state, bool lossless) {
  Camera& c = TheCamera();
  for (auto _ : state) {
    std::vector<uint8_t> upright;
    OrientMethod method;
    std::string error;
    // The method is looked at only after a successful turn. Comparing it with the requested way
    // stops a fallback to the other way from being reported under the wrong name.
    if (!JpegOrient(c.portrait, 6, 92, lossless, &upright, &method, &error) ||
        (method == OrientMethod::Lossless) != lossless) {
      state.SkipWithError("the turn took the other way");
    }
  }
  state.counters["MP/s"] = benchmark::Counter(4032.0 * 3024 * 1e-6 * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_TurnLossless(benchmark::State& state) { TurnWith(state, true); }
void BM_TurnByReencoding(benchmark::State& state) { TurnWith(state, false); }

}  // namespace

// Real time is needed because the work happens in child processes, whose processor time is not
// charged to this one. The fixed count keeps the library from repeating such long runs until its
// own minimum time is met.
BENCHMARK(BM_Camera150AsTheyAre)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Camera150AsTheyAreEarlierTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Camera150MaxSize1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TurnLossless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_TurnByReencoding)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CopyWithCpAndSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PackWithoutCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PackWithoutCheckOrSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// The checks run inside this process, but real time still matters: processor time would not show
// what sharing the work among threads gains.
BENCHMARK(BM_CheckOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_CheckAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
