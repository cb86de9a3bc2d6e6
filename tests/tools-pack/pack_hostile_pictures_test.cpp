// vorlix-pack on pictures made to break it: a JPEG of tables and no frame,
// headers that claim more pixels than the player would ever decode (checked
// for the memory the tool took, read from the kernel's account of the child),
// and every converted format cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include "pack_test_support.h"

namespace fs = std::filesystem;

namespace {

struct MeasuredRun {
  int exitCode = -2;  // -1: ended by a signal; -2: not run
  int signal = 0;
  long peakKilobytes = 0;
  std::string err;
};

// A process's peak resident size (as wait4 gives it) starts as that of the
// process that made it, and survives exec: a tool started straight from this
// test would carry the test's own peak. So this binary started afresh with
// VORLIX_PEAK_OF set is the tool's parent instead: it runs the command given
// on its command line, prints "EXIT SIGNAL PEAK_KB" and ends before gtest runs.
const bool g_measuring = [] {
  const char* marker = getenv("VORLIX_PEAK_OF");
  if (marker == nullptr || strcmp(marker, "1") != 0) return false;
  std::vector<char*> argv;
  std::ifstream words("/proc/self/cmdline");
  static std::vector<std::string> kept;
  for (std::string word; std::getline(words, word, '\0');) kept.push_back(word);
  for (size_t i = 1; i < kept.size(); ++i) argv.push_back(kept[i].data());
  argv.push_back(nullptr);
  unsetenv("VORLIX_PEAK_OF");
  pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) _exit(1);
  printf("%d %d %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0,
         usage.ru_maxrss);
  fflush(stdout);
  _exit(0);
}();

// Runs vorlix-pack with `arguments`, measured by the kernel's own count for
// that one process.
MeasuredRun PackMeasured(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{fs::read_symlink("/proc/self/exe").string(), VORLIX_PACK, "--no-sync"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::string command = "VORLIX_PEAK_OF=1 timeout 120";
  for (const std::string& word : words) {
    command += ' ';
    command += Quote(word);
  }
  RunResult report = RunCommand(command);
  MeasuredRun run;
  std::istringstream fields(report.out);
  fields >> run.exitCode >> run.signal >> run.peakKilobytes;
  run.err = report.err;
  return run;
}

// A baseline stream whose frame header claims `width` x `height` (the scan
// itself is the small picture's, so the file stays small).
Bytes ClaimingSize(int width, int height) {
  Bytes jpeg = MakeJpeg(16, 16);
  for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
      break;
    }
  }
  return jpeg;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

void PutBig32(Bytes* b, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) b->push_back(uint8_t(v >> shift));
}

// A PNG of a header claiming `width` x `height` colour pixels.
Bytes PngClaimingSize(uint32_t width, uint32_t height) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes chunk{'I', 'H', 'D', 'R'};
  PutBig32(&chunk, width);
  PutBig32(&chunk, height);
  chunk.insert(chunk.end(), {8, 2, 0, 0, 0});
  PutBig32(&png, 13);
  png.insert(png.end(), chunk.begin(), chunk.end());
  PutBig32(&png, Crc32(chunk.data(), chunk.size()));
  Bytes data{'I', 'D', 'A', 'T', 0x78, 0x9C, 0x63, 0x00, 0x00};
  PutBig32(&png, 5);
  png.insert(png.end(), data.begin(), data.end());
  PutBig32(&png, Crc32(data.data(), data.size()));
  return png;
}

// Pixels that do not compress, so a cut takes rows of the picture with it.
std::vector<uint8_t> Noise(int width, int height, int bands) {
  std::vector<uint8_t> pixels(size_t(width) * height * bands);
  uint32_t state = 12345;
  for (uint8_t& p : pixels) {
    state = state * 1103515245 + 12345;
    p = uint8_t(state >> 16);
  }
  return pixels;
}

Bytes SaveNoise(const std::string& suffix, int width, int height) {
  std::vector<uint8_t> pixels = Noise(width, height, 3);
  VipsImage* image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height, 3, VIPS_FORMAT_UCHAR);
  void* data = nullptr;
  size_t size = 0;
  Bytes bytes;
  if (image != nullptr && vips_image_write_to_buffer(image, suffix.c_str(), &data, &size, nullptr) == 0) {
    bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  }
  g_free(data);
  if (image != nullptr) g_object_unref(image);
  return bytes;
}

// An uncompressed RGB TIFF with its directory first, as many cameras and
// scanners write them: a cut leaves the header readable and takes rows.
Bytes DirectoryFirstTiff(int width, int height) {
  Bytes t{'I', 'I', 42, 0, 8, 0, 0, 0};
  auto u16 = [&](unsigned v) { t.push_back(uint8_t(v)), t.push_back(uint8_t(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  const unsigned entries = 9, bitsAt = 8 + 2 + 12 * entries + 4, dataAt = bitsAt + 6;
  auto entry = [&](unsigned tag, unsigned type, uint32_t count, uint32_t value) {
    u16(tag), u16(type), u32(count), u32(value);
  };
  u16(entries);
  entry(256, 3, 1, width), entry(257, 3, 1, height), entry(258, 3, 3, bitsAt), entry(259, 3, 1, 1);
  entry(262, 3, 1, 2), entry(273, 4, 1, dataAt), entry(277, 3, 1, 3), entry(278, 3, 1, height);
  entry(279, 4, 1, uint32_t(width) * height * 3);
  u32(0);
  u16(8), u16(8), u16(8);
  std::vector<uint8_t> pixels = Noise(width, height, 3);
  t.insert(t.end(), pixels.begin(), pixels.end());
  return t;
}

class PackHostilePictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("tools_pack_test"), 0); }
  void SetUp() override {
    fs::create_directory(dir_ / "in");
    WriteBytes(dir_ / "in/a-good.jpg", MakeJpeg(32, 16));
  }
  std::string In(const std::string& name) const { return Quote(dir_ / name); }
  ScratchDir dir_;
};

// SOI, an EXIF block saying "turn a quarter", a quantisation table, EOI: the
// library's header call succeeds on it, with no size.
TEST_F(PackHostilePictures, AJpegWithoutAFrameIsRefusedByNameAndSkippedWithKeepGoing) {
  Bytes tables{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
  for (int i = 0; i < 64; ++i) tables.push_back(uint8_t(1 + i));
  tables.insert(tables.end(), {0xFF, 0xD9});
  WriteBytes(dir_ / "in/b-frameless.jpg", WithExif(tables, 6));
  WriteBytes(dir_ / "in/c-frameless-upright.jpg", tables);
  for (const char* options : {"--sort=name", "--no-check", "--max-size=100x100"}) {
    MeasuredRun run = PackMeasured({"-o", dir_ / "show", options, dir_ / "in/b-frameless.jpg"});
    EXPECT_EQ(run.signal, 0) << options << ": " << run.err;
    EXPECT_EQ(run.exitCode, 1) << options << ": " << run.err;
    EXPECT_NE(run.err.find("in/b-frameless.jpg: holds no picture: the JPEG stream has no frame header"),
              std::string::npos)
        << options << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "show")) << options;
  }
  RunResult skipped = RunCommand(Pack("-o " + In("show") + " --keep-going " + In("in")));
  ASSERT_EQ(skipped.exitCode, 0) << skipped.err;
  EXPECT_NE(skipped.err.find("warning: " + dir_ / "in/b-frameless.jpg: holds no picture"), std::string::npos)
      << skipped.err;
  EXPECT_NE(skipped.err.find("warning: " + dir_ / "in/c-frameless-upright.jpg: would not show"), std::string::npos)
      << skipped.err;
  EXPECT_NE(skipped.err.find("1 picture packed (0 rotated, 0 converted, 0 reduced, 2 skipped)"), std::string::npos)
      << skipped.err;
  EXPECT_EQ(ReadPictures(dir_ / "show").size(), 1u);
}

// Before a row is allocated, a picture is judged by the memory the player
// would need for it. The bound on the tool's peak is generous (the tool with
// its libraries loaded is a few tens of megabytes); the faults it catches took
// gigabytes.
TEST_F(PackHostilePictures, APictureLargerThanThePlayerDecodesIsRefusedBeforeItIsDecoded) {
  WriteBytes(dir_ / "turned-20000x20001.jpg", WithExif(ClaimingSize(20000, 20001), 6));
  WriteBytes(dir_ / "turned-65500.jpg", WithExif(ClaimingSize(65500, 65500), 6));
  WriteBytes(dir_ / "upright-65500.jpg", ClaimingSize(65500, 65500));
  WriteBytes(dir_ / "huge.png", PngClaimingSize(65500, 65500));
  struct Case {
    const char* file;
    std::vector<std::string> options;
    const char* reason;
  } cases[] = {
      {"turned-20000x20001.jpg", {}, "would not show: decoding it needs 1144 MB, more than the 1024 MB the player allows"},
      {"turned-65500.jpg", {}, "would not show: decoding it needs"},
      {"upright-65500.jpg", {}, "would not show: it needs more memory to decode than the player allows"},
      {"huge.png", {}, "too large to convert: decoding its 65500x65500 pixels needs 12274 MB"},
      {"huge.png", {"--max-size", "3840x2160"}, "too large to convert"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"-o", dir_ / "show"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(dir_ / c.file);
    MeasuredRun run = PackMeasured(arguments);
    EXPECT_EQ(run.signal, 0) << c.file << ": " << run.err;
    EXPECT_EQ(run.exitCode, 1) << c.file << ": " << run.err;
    EXPECT_NE(run.err.find(std::string(c.file) + ": " + c.reason), std::string::npos) << c.file << ": " << run.err;
    EXPECT_LT(run.peakKilobytes, 256 * 1024) << c.file;
    EXPECT_FALSE(fs::exists(dir_ / "show")) << c.file;
  }
}

// libvips makes up what a cut-short file lacks (black rows, a partial frame)
// unless told otherwise; the show would carry the damage without a word.
TEST_F(PackHostilePictures, ConvertedPicturesCutShortAreRefusedByNameAndSkippedWithKeepGoing) {
  struct Case {
    const char* file;
    Bytes whole;
  } cases[] = {
      {"b.png", SaveNoise(".png", 160, 120)},   {"c.gif", SaveNoise(".gif", 160, 120)},
      {"d.webp", SaveNoise(".webp", 160, 120)}, {"e.heic", SaveNoise(".heic", 160, 120)},
      {"f.tif", DirectoryFirstTiff(160, 120)},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.whole.size(), 1000u) << c.file << ": " << vips_error_buffer();
    // Cut late, where a loader that gives up quietly has most rows already.
    for (int percent : {60, 97}) {
      SCOPED_TRACE(std::string(c.file) + " cut at " + std::to_string(percent) + "%");
      Bytes cut(c.whole.begin(), c.whole.begin() + c.whole.size() * percent / 100);
      fs::remove_all(dir_ / "in-cut");
      fs::create_directory(dir_ / "in-cut");
      WriteBytes(dir_ / ("in-cut/" + std::string(c.file)), cut);
      RunResult run = RunCommand(Pack("-o " + In("show") + " " + In("in-cut/" + std::string(c.file))));
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_NE(run.err.find("in-cut/" + std::string(c.file) + ": "), std::string::npos) << run.err;
      EXPECT_FALSE(fs::exists(dir_ / "show"));
    }
    WriteBytes(dir_ / ("in/" + std::string(c.file)), Bytes(c.whole.begin(), c.whole.begin() + c.whole.size() * 9 / 10));
  }
  // A JPEG goes through libvips only to be reduced; cut short, it is refused there too.
  Bytes jpeg = SaveNoise(".jpg", 160, 120);
  WriteBytes(dir_ / "cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() * 97 / 100));
  RunResult reduced = RunCommand(Pack("-o " + In("show") + " --max-size 80x60 " + In("cut.jpg")));
  EXPECT_EQ(reduced.exitCode, 1) << reduced.err;
  EXPECT_NE(reduced.err.find("cut.jpg: "), std::string::npos) << reduced.err;
  EXPECT_FALSE(fs::exists(dir_ / "show"));

  RunResult skipped = RunCommand(Pack("-o " + In("show") + " --keep-going " + In("in")));
  ASSERT_EQ(skipped.exitCode, 0) << skipped.err;
  for (const Case& c : cases) {
    EXPECT_NE(skipped.err.find("warning: " + dir_ / "in/" + c.file + ": "), std::string::npos) << c.file << skipped.err;
  }
  EXPECT_NE(skipped.err.find("1 picture packed (0 rotated, 0 converted, 0 reduced, 5 skipped)"), std::string::npos)
      << skipped.err;
  // The same pictures whole go in.
  fs::remove_all(dir_ / "in");
  fs::create_directory(dir_ / "in");
  for (const Case& c : cases) WriteBytes(dir_ / ("in/" + std::string(c.file)), c.whole);
  RunResult whole = RunCommand(Pack("-o " + In("show") + " " + In("in")));
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  EXPECT_EQ(ReadPictures(dir_ / "show").size(), 5u);
}

// A PNG keeps its EXIF block bare, without the header a JPEG puts before it;
// turned upright, it is counted as turned, not as reduced.
TEST_F(PackHostilePictures, APngWithAnOrientationIsCountedAsTurned) {
  std::vector<uint8_t> pixels = Noise(64, 32, 3);
  VipsImage* image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), 64, 32, 3, VIPS_FORMAT_UCHAR);
  ASSERT_NE(image, nullptr);
  // The EXIF block of a JPEG saying "turn a quarter": "Exif\0\0" and the TIFF block after it.
  Bytes exif = WithExif(Bytes{0xFF, 0xD8, 0xFF, 0xD9}, 6);
  exif = Bytes(exif.begin() + 6, exif.end() - 2);
  vips_image_set_blob_copy(image, VIPS_META_EXIF_NAME, exif.data(), exif.size());
  vips_image_set_int(image, VIPS_META_ORIENTATION, 6);
  ASSERT_EQ(vips_pngsave(image, (dir_ / "turned.png").c_str(), nullptr), 0) << vips_error_buffer();
  g_object_unref(image);
  RunResult run = RunCommand(Pack("-o " + In("show") + " " + In("turned.png")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("1 picture packed (1 rotated, 1 converted, 0 reduced, 0 skipped)"), std::string::npos)
      << run.err;
  Decoded upright;
  ASSERT_TRUE(DecodeJpeg(ReadPictures(dir_ / "show").at(0).jpeg, &upright));
  EXPECT_EQ(upright.width, 32);
  EXPECT_EQ(upright.height, 64);
}

}  // namespace
