// vorlix-pack and the extension block: the captions file's further columns
// and --effect-order, --motion and --loop-music land in it (and a show that
// uses none of them has none); --info and --info --json say what the block
// holds, and of a damaged block that it is damaged and ignored, while the
// pictures still read; --extract writes the columns back out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "pack_test_support.h"
#include "payload_extension.h"
#include "payload_reader.h"
#include "payload_writer.h"

namespace fs = std::filesystem;

namespace {

// WriteShow fills the payload through PayloadWrite instead of running the packer, so the --info
// tests compare against values set here and a packer error can't hide in them.
class PackStory : public ::testing::Test {
 protected:
  // A copy of the player carrying two pictures and an extension block.
  std::string WriteShow(const std::string& name) {
    const std::string path = dir_ / name;
    // With no copy options, copy_file throws if the target exists, so a test can use each name
    // only once.
    fs::copy_file(VORLIX_PLAYER, path);
    // Mode r+b keeps the copied player's bytes; a w mode would truncate the file and leave a
    // payload with no player in front of it.
    FILE* out = fopen(path.c_str(), "r+b");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and don't
    // compile in a function that returns a string.
    EXPECT_NE(out, nullptr);
    jpeg_ = MakeJpeg(20, 10);
    // Zero seconds and a zero effect mean the picture has no value of its own: the second picture
    // stores only a motion, and --info must then leave the other two out.
    PictureExtra extras[2] = {{2.5f, 0x000008, MOTION_ZOOM_IN}, {0, 0, MOTION_PAN_LEFT}};
    SlideShow s{};
    s.delay = 5;
    s.gamma = 1;
    s.extension = {EXTENSION_LOOP_MUSIC, extras, 2, 0};
    PayloadPicture pictures[2] = {{"a.jpg", "first", {jpeg_.data(), nullptr, jpeg_.size()}},
                                  {"b.jpg", "second", {jpeg_.data(), nullptr, jpeg_.size()}}};
    EXPECT_EQ(PayloadWrite(out, &s, nullptr, pictures, 2, nullptr, nullptr), PAYLOAD_OK);
    fclose(out);
    return path;
  }
  ScratchDir dir_;
  // Both pictures point into this buffer, so it must stay unchanged until PayloadWrite returns; it
  // is a member so that a test can compare the bytes read back with it.
  Bytes jpeg_;
};

// The extension of a packed show as read by the player's reader.
struct Extension {
  // Stays -1 when the file can't be opened or PayloadRead doesn't return PAYLOAD_OK.
  int result = -1;
  uint32_t flags = 0;
  std::vector<PictureExtra> pictures;
};

// The size of the bare player tells PayloadRead where the payload begins, so this works only for
// shows built on VORLIX_PLAYER itself.
Extension ReadExtension(const std::string& path) {
  Extension e;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return e;
  SlideShow show{};
  PayloadLayout layout{};
  if (PayloadRead(&show, file, static_cast<int64_t>(fs::file_size(VORLIX_PLAYER)), nullptr, nullptr, &layout) ==
      PAYLOAD_OK) {
    e.result = layout.extension.result;
    e.flags = show.extension.flags;
    // The entries are copied out before PayloadRelease, so the result doesn't depend on memory
    // that the show holds.
    e.pictures.assign(show.extension.pictures, show.extension.pictures + show.extension.pictureCount);
  }
  PayloadRelease(&show);
  fclose(file);
  return e;
}

std::string Describe(const std::vector<PictureExtra>& pictures) {
  std::string out;
  for (const PictureExtra& p : pictures) {
    char one[64];
    // Seconds print in their shortest form, the effect as hex without 0x and the motion as
    // decimal: 2.5 s, effect 0x000008 and motion 2 become "2.5/8/2 ". The trailing space is part
    // of each entry, and expected strings must have it too.
    snprintf(one, sizeof one, "%g/%X/%u ", p.seconds, p.effect, p.motion);
    out += one;
  }
  return out;
}

void ExpectAll(const std::string& text, std::initializer_list<std::string> parts) {
  // Each part is searched from the start of the text, so their order isn't checked; a missing part
  // is reported with the whole text and the others are still tried.
  for (const std::string& part : parts) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

// Pictures a (wide), b (tall), c (square) and d (wide), packed in that order.
class PackStoryPictures : public PackStory {
 protected:
  // The shapes matter to --motion auto, which chooses by width against height; changing a size
  // here changes what the motion checks may expect.
  void SetUp() override {
    fs::create_directory(dir_ / "pics");
    WriteBytes(dir_ / "pics/a.jpg", MakeJpeg(40, 20));
    WriteBytes(dir_ / "pics/b.jpg", MakeJpeg(20, 40));
    WriteBytes(dir_ / "pics/c.jpg", MakeJpeg(30, 30));
    WriteBytes(dir_ / "pics/d.jpg", MakeJpeg(40, 20));
  }
  RunResult PackWith(const std::string& options, const std::string& show = "show") {
    // Running inside the scratch directory lets options name captions, music and shows by relative
    // path.
    return RunCommand("cd " + Quote(dir_.path()) + " && " + Pack("-o " + show + " " + options + " pics"));
  }
};

TEST_F(PackStoryPictures, ColumnsAndOptionsLandInTheBlock) {
  // The columns are file name, caption, seconds, effect and motion. An empty column leaves its
  // value unset, trailing columns may be left off as for d.jpg, and the line for c.jpg ends in CR
  // LF to check that the CR doesn't become part of "pan-up".
  const std::string columns = "a.jpg\tA\t2.5\twipe-from-left\tzoom-out\nb.jpg\tB\t\tbox-in\nc.jpg\tC\t\t\tpan-up\r\nd.jpg\tD\t10\n";
  WriteBytes(dir_ / "columns.txt", Bytes(columns.begin(), columns.end()));
  // In the strips case the option fills only the gaps: a and b keep 8 and 100000 from their
  // columns, while c and d, which name no effect, get 800. In the last case --effects fade leaves
  // the stored effect at 0, so only the motion 4 lands in the block.
  struct Case {
    const char* what;
    std::string options;
    int result;  // EXTENSION_READ, or EXTENSION_ABSENT for no block
    std::string pictures;
  } cases[] = {
      {"nothing asked for: no block", "", EXTENSION_ABSENT, ""},
      {"the player's own turn stores nothing", "--effect-order cycle --motion none", EXTENSION_ABSENT, ""},
      {"columns", "--caption columns.txt", EXTENSION_READ, "2.5/8/2 0/100000/0 0/0/5 10/0/0 "},
      {"one effect for all, columns first", "--caption columns.txt --effect-order strips", EXTENSION_READ,
       "2.5/8/2 0/100000/0 0/800/5 10/800/0 "},
      {"one motion for all", "--motion pan-right --effects fade", EXTENSION_READ, "0/0/4 0/0/4 0/0/4 0/0/4 "},
  };
  for (const Case& c : cases) {
    RunResult run = PackWith(c.options);
    ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
    Extension e = ReadExtension(dir_ / "show");
    EXPECT_EQ(e.result, c.result) << c.what;
    // An empty expectation goes with EXTENSION_ABSENT, where the result alone is checked.
    if (!c.pictures.empty()) {
      EXPECT_EQ(Describe(e.pictures), c.pictures) << c.what;
    }
  }
  // auto: wide pictures pan sideways, tall ones up or down, square ones zoom.
  ASSERT_EQ(PackWith("--motion auto").exitCode, 0);
  Extension automatic = ReadExtension(dir_ / "show");
  ASSERT_EQ(automatic.pictures.size(), 4u);
  // Auto may choose either direction of a kind, so each check accepts both and doesn't pin the
  // choice.
  auto in = [](uint32_t motion, std::initializer_list<uint32_t> kinds) {
    return std::find(kinds.begin(), kinds.end(), motion) != kinds.end();
  };
  EXPECT_TRUE(in(automatic.pictures[0].motion, {MOTION_PAN_LEFT, MOTION_PAN_RIGHT}));
  EXPECT_TRUE(in(automatic.pictures[1].motion, {MOTION_PAN_UP, MOTION_PAN_DOWN}));
  EXPECT_TRUE(in(automatic.pictures[2].motion, {MOTION_ZOOM_IN, MOTION_ZOOM_OUT}));
  EXPECT_TRUE(in(automatic.pictures[3].motion, {MOTION_PAN_LEFT, MOTION_PAN_RIGHT}));
}

TEST_F(PackStoryPictures, RandomChoicesRepeatAndLoopMusicIsAShowFlag) {
  // Zero bytes without a WAV header are enough here, since the show is only packed, not played or
  // fitted to the music.
  WriteBytes(dir_ / "song.wav", Bytes(64, 0));
  const std::string options = "-q --effects all --effect-order random --motion auto --music song.wav --loop-music";
  ASSERT_EQ(PackWith(options, "one").exitCode, 0);
  ASSERT_EQ(PackWith(options, "two").exitCode, 0);
  // The whole files are compared, so neither the output name nor a changing random seed may leave
  // a trace in the show.
  EXPECT_TRUE(ReadBytes(dir_ / "one") == ReadBytes(dir_ / "two")) << "the same pictures give the same show";
  Extension e = ReadExtension(dir_ / "one");
  EXPECT_EQ(e.flags, EXTENSION_LOOP_MUSIC);
  ASSERT_EQ(e.pictures.size(), 4u);
  for (size_t i = 0; i < e.pictures.size(); ++i) {
    // Effects are single bits, such as 0x8 or 0x800; exactly one set bit means that one effect was
    // chosen, not none and not a set to choose from.
    EXPECT_EQ(__builtin_popcount(e.pictures[i].effect), 1) << i;
    if (i > 0) {
      // Only neighbours must differ; an effect may come back later in the show.
      EXPECT_NE(e.pictures[i].effect, e.pictures[i - 1].effect) << i;
    }
  }
}

TEST_F(PackStoryPictures, BadColumnsAndValuesAreRefused) {
  // Bad content in the captions file exits with 1, a bad option value with 2. A written 0 is
  // refused as a time, although an empty column is allowed and also ends up stored as 0.
  struct Case {
    const char* what;
    std::string captions;
    std::string options;
    int exitCode;
    std::string message;
  } cases[] = {
      {"seconds", "a.jpg\tA\tsoon\n", "", 1, "captions.txt: the line for 'a.jpg': 'soon' is no display time"},
      {"zero seconds", "a.jpg\tA\t0\n", "", 1, "'0' is no display time"},
      {"effect", "b.jpg\tB\t1\tsparkle\n", "", 1, "the line for 'b.jpg': 'sparkle' is no effect name"},
      {"motion", "c.jpg\tC\t\t\twobble\n", "", 1, "'wobble' is no motion"},
      {"effect order", "", "--effect-order shuffled", 2, "invalid effect order (cycle, random or an effect name): 'shuffled'"},
      {"motion option", "", "--motion spin", 2, "invalid motion"},
  };
  for (const Case& c : cases) {
    // The option cases get an empty captions file, so --caption can stay on the command line and
    // the refusal comes from the option alone.
    WriteBytes(dir_ / "captions.txt", Bytes(c.captions.begin(), c.captions.end()));
    RunResult run = PackWith("--caption captions.txt " + c.options, "refused");
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    // A refused run must not leave a show behind, not even a partial one.
    EXPECT_FALSE(fs::exists(dir_ / "refused")) << c.what;
  }
}

TEST_F(PackStoryPictures, ExtractWritesTheColumnsBackSoTheShowPacksAgainTheSame) {
  // b.jpg and d.jpg have no line here, which makes --extract write lines for pictures without
  // caption or values; b.jpg must come back as its name and an empty caption.
  const std::string columns = "a.jpg\tA\t2.5\twipe-from-left\tzoom-out\nc.jpg\tC\t\t\tpan-up\n";
  WriteBytes(dir_ / "columns.txt", Bytes(columns.begin(), columns.end()));
  ASSERT_EQ(PackWith("-q --caption columns.txt").exitCode, 0);
  RunResult extract = RunCommand(Pack("--extract " + Quote(dir_ / "out") + " " + Quote(dir_ / "show")));
  ASSERT_EQ(extract.exitCode, 0) << extract.err;
  Bytes written = ReadBytes(dir_ / "out/captions.txt");
  const std::string text(written.begin(), written.end());
  ExpectAll(text, {"a.jpg\tA\t2.5\twipe-from-left\tzoom-out\n", "b.jpg\t\n", "c.jpg\tC\t\t\tpan-up\n"});
  // The pictures are named one by one in the original order, because the comparison below goes by
  // position.
  RunResult again = RunCommand("cd " + Quote(dir_ / "out") + " && " +
                               Pack("-q -o ../again --caption captions.txt a.jpg b.jpg c.jpg d.jpg"));
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(Describe(ReadExtension(dir_ / "again").pictures), Describe(ReadExtension(dir_ / "show").pictures));
}

// The show, played on the virtual clock, ends (or comes round to its first
// picture again) within one frame at 30 frames a second of the music's end.
TEST_F(PackStoryPictures, FitToMusicEndsTheShowWithTheMusic) {
  WriteBytes(dir_ / "song.wav", SilenceWav(9.5));
  // One picture keeps its own 3 s, so the fitting has to reach 9.5 s by adjusting the rest.
  const std::string columns = "b.jpg\tB\t3\n";
  WriteBytes(dir_ / "columns.txt", Bytes(columns.begin(), columns.end()));
  // Spells "60000 key Escape", which gives the looping show an end well after the 9500 being
  // measured.
  WriteBytes(dir_ / "script", Bytes{'6', '0', '0', '0', '0', ' ', 'k', 'e', 'y', ' ', 'E', 's', 'c', 'a', 'p', 'e', '\n'});
  struct Case {
    const char* what;
    std::string options;
    std::string endsWith;  // the trace line whose time is the music's end
  } cases[] = {
      {"a show that ends", "--no-loop", "exit 1"},
      {"one round of a looping show", "--loop --loop-music", "title \"a.jpg\""},
      {"a picture's own time kept", "--no-loop --caption columns.txt", "exit 1"},
      {"without transitions", "--no-loop --no-transitions", "exit 1"},
  };
  for (const Case& c : cases) {
    RunResult pack = PackWith("--music song.wav --fit-to-music " + c.options);
    ASSERT_EQ(pack.exitCode, 0) << c.what << ": " << pack.err;
    EXPECT_NE(pack.out.find("--fit-to-music: the music lasts 9.500 s"), std::string::npos) << c.what << pack.out;
    RunResult play = RunCommand("cd " + Quote(dir_.path()) +
                                " && VORLIX_SCREEN=virtual:320x240x24 VORLIX_SCRIPT=script VORLIX_TRACE=trace "
                                "timeout 60 ./show");
    Bytes trace = ReadBytes(dir_ / "trace");
    std::string text(trace.begin(), trace.end());
    // For the looping show, the first picture coming round again: the line's second time.
    size_t at = text.find(" " + c.endsWith + "\n");
    // The first title line belongs to the start of the show, so the search goes on one character
    // later. If nothing was found, npos + 1 wraps to 0 and the repeated search fails again, which
    // the ASSERT below catches.
    if (c.endsWith.rfind("title", 0) == 0) at = text.find(" " + c.endsWith + "\n", at + 1);
    ASSERT_NE(at, std::string::npos) << c.what << "\n" << text;
    // Steps back to the start of the matching line, where the time stands; stol stops at the
    // space, so "9500 exit 1" gives 9500. Without an earlier newline the match is on the first
    // line and reading starts at 0.
    size_t start = text.rfind('\n', at);
    long end = std::stol(text.substr(start == std::string::npos ? 0 : start + 1));
    // Trace times are in milliseconds: 9.5 s is 9500, and a frame of 1000 / 30 rounds down to 33.
    EXPECT_NEAR(end, 9500, 33) << c.what << "\n" << text;
  }
  RunResult shortMusic = RunCommand("cd " + Quote(dir_.path()) + " && " + Pack("-o refused --fit-to-music pics"));
  EXPECT_EQ(shortMusic.exitCode, 1);
  EXPECT_NE(shortMusic.err.find("--fit-to-music needs --music"), std::string::npos) << shortMusic.err;
  WriteBytes(dir_ / "short.wav", SilenceWav(2));
  RunResult tooShort = PackWith("--music short.wav --fit-to-music", "refused");
  EXPECT_EQ(tooShort.exitCode, 1);
  EXPECT_NE(tooShort.err.find("the music is too short for the pictures and their changes"), std::string::npos)
      << tooShort.err;
  // Covers both refusals above, as they were given the same output name.
  EXPECT_FALSE(fs::exists(dir_ / "refused"));
}

TEST_F(PackStory, InfoSaysWhatTheBlockHolds) {
  const std::string show = WriteShow("show");
  // The block starts 134 + 4 + 2 * 264 = 666 bytes after the end of the bare player; the sum
  // depends on the payload layout and on WriteShow packing two pictures.
  const int64_t at = static_cast<int64_t>(fs::file_size(VORLIX_PLAYER)) + 134 + 4 + 2 * 264;
  RunResult info = RunCommand(Pack("--info " + Quote(show)));
  ASSERT_EQ(info.exitCode, 0) << info.err;
  // The block's length in bytes falls between the first two parts and isn't pinned. For the second
  // picture the motion follows the caption directly, which shows that unset values are left out of
  // the text.
  ExpectAll(info.out, {"extension: version 1 at offset " + std::to_string(at) + ", ",
                       "bytes: read\nextension flags: 0x0001 (loop-music)\nextension pictures: 2\n",
                       "caption \"first\", shows 2.5 s, effect wipe-from-left, motion zoom-in, JPEG",
                       "caption \"second\", motion pan-left, JPEG"});
  RunResult json = RunCommand(Pack("--info --json " + Quote(show)));
  ASSERT_EQ(json.exitCode, 0) << json.err;
  // Unlike the text, JSON keeps the unset values of a picture, as 0 seconds and a null effect.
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
  // Flips one bit beyond the block's head, so the head still identifies the block and only the
  // checksum can tell that the content changed. XOR guarantees a different byte, and at() throws
  // if the offset lies outside the file.
  bytes.at(at + EXTENSION_HEAD_SIZE + 9) ^= 0x40;
  WriteBytes(show, bytes);
  RunResult info = RunCommand(Pack("--info " + Quote(show)));
  // The damage shows in the exit code, yet the full report is still printed, so the checks go on
  // with the output.
  EXPECT_EQ(info.exitCode, 1);
  // JPEG follows the caption directly: no time, effect or motion from the damaged block may
  // appear.
  ExpectAll(info.out, {"bytes: damaged (checksum mismatch), ignored\nentries: 2\n", "caption \"first\", JPEG",
                       "caption \"second\", JPEG " + std::to_string(jpeg_.size()) + " bytes, 20x10"});
  ExpectAll(info.err, {"extension block at offset " + std::to_string(at) +
                       ": damaged (checksum mismatch), ignored; the show plays without it"});
  RunResult json = RunCommand(Pack("--info --json " + Quote(show)));
  // Here the seconds, effect and motion keys are missing altogether, unlike the 0 and null of an
  // intact block.
  ExpectAll(json.out, {"\"read\": false, \"status\": \"damaged (checksum mismatch), ignored\"}",
                       "\"caption\": \"first\", \"jpegSize\""});
  std::vector<PackedPicture> pictures = ReadPictures(show);
  // Stops the test before pictures[1] is read from a list that is too short.
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[1].jpeg, jpeg_);
}

}  // namespace
