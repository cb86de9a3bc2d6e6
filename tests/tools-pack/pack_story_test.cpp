// vorlix-pack and the extension block: --info and --info --json say what the
// block holds (per picture and per show), and of a damaged block that it is
// damaged and ignored, while the pictures still read.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "pack_test_support.h"
#include "payload_extension.h"
#include "payload_writer.h"

namespace fs = std::filesystem;

namespace {

class PackStory : public ::testing::Test {
 protected:
  // A copy of the player carrying two pictures and an extension block.
  std::string WriteShow(const std::string& name) {
    const std::string path = dir_ / name;
    fs::copy_file(VORLIX_PLAYER, path);
    FILE* out = fopen(path.c_str(), "r+b");
    EXPECT_NE(out, nullptr);
    jpeg_ = MakeJpeg(20, 10);
    PictureExtra extras[2] = {{2.5f, 0x000008, MOTION_ZOOM_IN}, {0, 0, MOTION_PAN_LEFT}};
    SlideShow s{};
    s.delay = 5;
    s.gamma = 1;
    s.extension = {EXTENSION_LOOP_MUSIC, extras, 2};
    PayloadPicture pictures[2] = {{"a.jpg", "first", {jpeg_.data(), nullptr, jpeg_.size()}},
                                  {"b.jpg", "second", {jpeg_.data(), nullptr, jpeg_.size()}}};
    EXPECT_EQ(PayloadWrite(out, &s, nullptr, pictures, 2, nullptr, nullptr), PAYLOAD_OK);
    fclose(out);
    return path;
  }
  ScratchDir dir_;
  Bytes jpeg_;
};

void ExpectAll(const std::string& text, std::initializer_list<std::string> parts) {
  for (const std::string& part : parts) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST_F(PackStory, InfoSaysWhatTheBlockHolds) {
  const std::string show = WriteShow("show");
  const int64_t at = static_cast<int64_t>(fs::file_size(VORLIX_PLAYER)) + 134 + 4 + 2 * 264;
  RunResult info = RunCommand(Pack("--info " + Quote(show)));
  ASSERT_EQ(info.exitCode, 0) << info.err;
  ExpectAll(info.out, {"extension: version 1 at offset " + std::to_string(at) + ", ",
                       "bytes: read\nextension flags: 0x0001 (loop-music)\nextension pictures: 2\n",
                       "caption \"first\", shows 2.5 s, effect wipe-from-left, motion zoom-in, JPEG",
                       "caption \"second\", motion pan-left, JPEG"});
  RunResult json = RunCommand(Pack("--info --json " + Quote(show)));
  ASSERT_EQ(json.exitCode, 0) << json.err;
  ExpectAll(json.out, {"\"extension\": {\"offset\": " + std::to_string(at) + ", ",
                       "\"version\": 1, \"read\": true, \"status\": \"read\", \"flagNames\": [\"loop-music\"], "
                       "\"flags\": 1, \"pictures\": 2}",
                       "\"caption\": \"first\", \"seconds\": 2.5, \"effect\": [\"wipe-from-left\"], "
                       "\"motion\": \"zoom-in\", \"jpegSize\"",
                       "\"caption\": \"second\", \"seconds\": 0, \"effect\": null, \"motion\": \"pan-left\""});
}

TEST_F(PackStory, InfoNamesADamagedBlockAndStillReadsThePictures) {
  const std::string show = WriteShow("show");
  Bytes bytes = ReadBytes(show);
  const size_t at = fs::file_size(VORLIX_PLAYER) + 134 + 4 + 2 * 264;
  bytes.at(at + EXTENSION_HEAD_SIZE + 9) ^= 0x40;
  WriteBytes(show, bytes);
  RunResult info = RunCommand(Pack("--info " + Quote(show)));
  EXPECT_EQ(info.exitCode, 1);
  ExpectAll(info.out, {"bytes: damaged (checksum mismatch), ignored\nentries: 2\n", "caption \"first\", JPEG",
                       "caption \"second\", JPEG " + std::to_string(jpeg_.size()) + " bytes, 20x10"});
  ExpectAll(info.err, {"extension block at offset " + std::to_string(at) +
                       ": damaged (checksum mismatch), ignored; the show plays without it"});
  RunResult json = RunCommand(Pack("--info --json " + Quote(show)));
  ExpectAll(json.out, {"\"read\": false, \"status\": \"damaged (checksum mismatch), ignored\"}",
                       "\"caption\": \"first\", \"jpegSize\""});
  std::vector<PackedPicture> pictures = ReadPictures(show);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[1].jpeg, jpeg_);
}

}  // namespace
