// The player's own file: its scan start is the end of its ELF image, which
// lies past its copy of the magic and right where a payload is appended; the
// built player then finds a payload appended to a copy of itself, extracts
// the music and reaches the slideshow, and exits with 1 without a word when
// the payload is missing or damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "image_end.h"
#include "payload_fixture.h"
#include "payload_writer.h"

namespace {

const std::string MAGIC = "VORLIX-SCR";

int64_t ImageEnd(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return -2;
  int64_t end = ExecutableImageEnd(file);
  fclose(file);
  return end;
}

TEST(PlayerImage, HoldsNoMagicAtOrPastItsScanStart) {
  Bytes player = ReadBytes(VORLIX_PLAYER);
  ASSERT_FALSE(player.empty());
  int64_t end = ImageEnd(VORLIX_PLAYER);
  EXPECT_EQ(end, static_cast<int64_t>(player.size()));
  auto own = std::search(player.begin(), player.end(), MAGIC.begin(), MAGIC.end());
  ASSERT_NE(own, player.end()) << "the player carries its copy of the magic";
  auto last = std::find_end(player.begin(), player.end(), MAGIC.begin(), MAGIC.end());
  EXPECT_LT(last - player.begin(), end);
}

// A PE file: DOS stub, "PE\0\0", COFF header, optional header, section table.
Bytes MakePe(uint32_t headers, std::vector<std::pair<uint32_t, uint32_t>> sections, size_t fileSize) {
  Bytes pe(fileSize, 0);
  auto put32 = [&](size_t at, uint32_t v) { memcpy(&pe[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { memcpy(&pe[at], &v, 2); };
  pe[0] = 'M';
  pe[1] = 'Z';
  put32(0x3C, 0x80);
  memcpy(&pe[0x80], "PE\0\0", 4);
  put16(0x86, static_cast<uint16_t>(sections.size()));
  put16(0x94, 224);
  put32(0x98 + 60, headers);
  size_t table = 0x98 + 224;
  for (size_t i = 0; i < sections.size(); ++i) {
    put32(table + 40 * i + 16, sections[i].second);
    put32(table + 40 * i + 20, sections[i].first);
  }
  return pe;
}

TEST(ExecutableImageEnd, ReadsPeSectionsAndRefusesOtherFiles) {
  ScratchDir dir;
  struct Case {
    const char* what;
    Bytes file;
    int64_t end;
  } cases[] = {
      {"PE with resources last", MakePe(0x400, {{0x400, 0x200}, {0x600, 0x1000}}, 0x1600 + 99), 0x1600},
      {"PE sections out of order", MakePe(0x400, {{0x2000, 0x100}, {0x400, 0x200}}, 0x2100), 0x2100},
      {"PE section past the file", MakePe(0x400, {{0x400, 0x9000}}, 0x1000), -1},
      {"not an executable", Bytes(4096, 'x'), -1},
      {"shorter than a header", Bytes{0x7F, 'E', 'L', 'F'}, -1},
  };
  for (const Case& c : cases) {
    WriteBytes(dir / "file", c.file);
    EXPECT_EQ(ImageEnd(dir / "file"), c.end) << c.what;
  }
}

class PlayerRun : public ::testing::Test {
 protected:
  // A copy of the player with a payload of one picture and a music file.
  std::string MakeShow() {
    Bytes player = ReadBytes(VORLIX_PLAYER);
    FILE* out = fopen((dir_ / "show").c_str(), "wb");
    fwrite(player.data(), 1, player.size(), out);
    SlideShow s{};
    s.flags = 0x107F;
    PayloadMusic music{};
    strcpy(music.name, "C:\\Music\\theme.ogg");
    music.data = PayloadSource{song_.data(), nullptr, song_.size()};
    PayloadPicture picture{};
    strcpy(picture.name, "one.jpg");
    picture.caption = "one";
    Bytes jpeg = MakeJpeg(8, 8);
    picture.jpeg = PayloadSource{jpeg.data(), nullptr, jpeg.size()};
    EXPECT_EQ(PayloadWrite(out, &s, &music, &picture, 1, nullptr, nullptr), PAYLOAD_OK);
    fclose(out);
    chmod((dir_ / "show").c_str(), 0755);
    return dir_ / "show";
  }
  // On the virtual screen, where Escape ends the show at once.
  RunResult RunIn(const std::string& program) {
    WriteBytes(dir_ / "script", Bytes{'0', ' ', 'k', 'e', 'y', ' ', 'E', 's', 'c', 'a', 'p', 'e', '\n'});
    return RunCommand("VORLIX_SCREEN=virtual:640x480x32 VORLIX_SCRIPT=" + Quote(dir_ / "script") +
                      " TMPDIR=" + Quote(temp_.path()) + " " + Quote(program));
  }
  ScratchDir dir_, temp_;
  Bytes song_ = Bytes(5000, 0x42);
};

// The music is written for the show and removed with it.
TEST_F(PlayerRun, FindsItsPayloadAndLeavesNoMusicBehind) {
  RunResult run = RunIn(MakeShow());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "before\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ListFolder(temp_.path()), std::vector<std::string>{});
}

TEST_F(PlayerRun, ExitsWithOneAndNoMessageWithoutAPayload) {
  std::string cut = MakeShow();
  Bytes show = ReadBytes(cut);
  show.resize(ReadBytes(VORLIX_PLAYER).size() + 134 + 132 + song_.size() + 4 + 100);
  WriteBytes(cut, show);
  struct Case {
    const char* what;
    std::string program;
  } cases[] = {
      {"the bare player", VORLIX_PLAYER},
      {"a payload cut inside the entry table", cut},
  };
  for (const Case& c : cases) {
    RunResult run = RunIn(c.program);
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(run.err, "") << c.what;
  }
}

}  // namespace
