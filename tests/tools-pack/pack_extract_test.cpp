// vorlix-pack --extract where it can go wrong: a disk that fills up on the
// way (a per-process file size limit, and a small tmpfs where mounting is
// allowed), pictures converted at pack time, and captions that hold tabs,
// line breaks and backslashes, read back with --caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vips/vips.h>

#include "pack_test_support.h"

namespace fs = std::filesystem;

namespace {

class PackExtract : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("tools_pack_test"), 0); }
  void SetUp() override {
    fs::create_directory(dir_ / "pics");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) WriteBytes(dir_ / ("pics/" + std::string(name)), MakeJpeg(320, 240));
    WriteBytes(dir_ / "tune.ogg", Bytes(3000, 0x33));
    RunResult pack = RunCommand(Pack("-o " + In("show") + " --music " + In("tune.ogg") + " " + In("pics")));
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    ASSERT_GT(fs::file_size(dir_ / "pics/a.jpg"), 4096u);
  }
  std::string In(const std::string& name) const { return Quote(dir_ / name); }

  // Extracts into `folder` under `limit` (a shell prefix), and checks that the
  // failure names `reason`, that nothing of it is left, and that a retry
  // works once `remedy` (a shell command) has made room.
  void ExpectCleanFailure(const std::string& folder, const std::string& limit, const std::string& reason,
                          const std::string& remedy = "true") {
    bool existed = fs::exists(folder);
    std::vector<std::string> before = existed ? ListFolder(folder) : std::vector<std::string>{};
    RunResult run = RunCommand(limit + Pack("--extract " + Quote(folder) + " " + In("show")));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(": cannot write: " + reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing extracted"), std::string::npos) << run.err;
    if (existed) {
      EXPECT_EQ(ListFolder(folder), before) << "only what the run wrote is removed";
    } else {
      EXPECT_FALSE(fs::exists(folder)) << "the folder the run made is removed";
    }
    ASSERT_EQ(RunCommand(remedy).exitCode, 0) << remedy;
    RunResult retry = RunCommand(Pack("--extract " + Quote(folder) + " " + In("show")));
    ASSERT_EQ(retry.exitCode, 0) << retry.err;
    EXPECT_EQ(ReadBytes(folder + "/b.jpg"), ReadBytes(dir_ / "pics/b.jpg"));
    EXPECT_EQ(ReadBytes(folder + "/tune.ogg"), ReadBytes(dir_ / "tune.ogg"));
  }
  ScratchDir dir_;
};

// The limit is below one picture: the write is cut short, and the next one
// says why. SIGXFSZ is ignored, as a shell's trap leaves it for the tool.
TEST_F(PackExtract, AWriteCutShortRemovesEverythingTheRunWroteAndNamesTheReason) {
  ExpectCleanFailure(dir_ / "new/out", "trap '' XFSZ; ulimit -f 4; ", "File too large");
  fs::create_directory(dir_ / "kept");
  WriteBytes(dir_ / "kept/notes.txt", Bytes{'n'});
  ExpectCleanFailure(dir_ / "kept", "trap '' XFSZ; ulimit -f 4; ", "File too large");
  EXPECT_EQ(ReadBytes(dir_ / "kept/notes.txt"), Bytes{'n'});
}

TEST_F(PackExtract, AFullDiskRemovesEverythingTheRunWroteAndNamesTheReason) {
  fs::create_directory(dir_ / "disk");
  RunResult mount = RunCommand("mount -t tmpfs -o size=16k vorlix-test " + In("disk"));
  if (mount.exitCode != 0) GTEST_SKIP() << "a tmpfs cannot be mounted here: " << mount.err;
  struct Unmount {
    std::string command;
    ~Unmount() { RunCommand(command); }
  } unmount{"umount " + In("disk")};
  ExpectCleanFailure(dir_ / "disk/out", "", "No space left on device", "mount -o remount,size=1m " + In("disk"));
}

// A converted picture is JPEG data under its source's name; captions.txt
// escapes what would end its line or field, and --caption reads it back.
TEST_F(PackExtract, ConvertedPicturesGetJpegNamesAndCaptionsComeBackExactly) {
  fs::create_directory(dir_ / "in");
  std::vector<uint8_t> grey(48 * 32, 128);
  VipsImage* image = vips_image_new_from_memory_copy(grey.data(), grey.size(), 48, 32, 1, VIPS_FORMAT_UCHAR);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(vips_image_write_to_file(image, (dir_ / "in/kite.png").c_str(), nullptr), 0);
  ASSERT_EQ(vips_image_write_to_file(image, (dir_ / "in/kite.heic").c_str(), nullptr), 0);
  g_object_unref(image);
  const std::string odd = "line one\nline\ttwo \\n not a break, C:\\photos\\";
  WriteBytes(dir_ / "in/kite.jpg", WithExif(MakeJpeg(16, 16), 1, "", odd));
  RunResult pack = RunCommand(Pack("-o " + In("show2") + " --sort none --caption '{description}' " + In("in/kite.jpg") +
                                   " " + In("in/kite.png") + " " + In("in/kite.heic")));
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  std::vector<PackedPicture> packed = ReadPictures(dir_ / "show2");
  ASSERT_EQ(packed.size(), 3u);
  ASSERT_EQ(packed[0].caption, odd);

  RunResult extract = RunCommand(Pack("--extract " + In("out") + " " + In("show2")));
  ASSERT_EQ(extract.exitCode, 0) << extract.err;
  EXPECT_EQ(ListFolder(dir_ / "out"), (std::vector<std::string>{"captions.txt", "kite-2.jpg", "kite-3.jpg", "kite.jpg"}));
  Bytes captions = ReadBytes(dir_ / "out/captions.txt");
  EXPECT_EQ(std::string(captions.begin(), captions.end()),
            "kite.jpg\tline one\\nline\\ttwo \\\\n not a break, C:\\\\photos\\\\\nkite-2.jpg\t\nkite-3.jpg\t\n");

  RunResult again = RunCommand(Pack("-o " + In("show3") + " --caption " + In("out/captions.txt") + " " + In("out")));
  ASSERT_EQ(again.exitCode, 0) << again.err;
  std::vector<PackedPicture> repacked = ReadPictures(dir_ / "show3");
  ASSERT_EQ(repacked.size(), 3u);
  const std::string kite = "kite.jpg";  // stored by its name inside the folder given
  auto same = std::find_if(repacked.begin(), repacked.end(), [&](const PackedPicture& p) { return p.name == kite; });
  ASSERT_NE(same, repacked.end());
  EXPECT_EQ(same->caption, odd);
  EXPECT_EQ(same->jpeg, packed[0].jpeg);
  EXPECT_NE(again.err.find("0 converted"), std::string::npos) << "JPEG data under JPEG names: " << again.err;
}

}  // namespace
