// Music extraction into the temporary folder: the stored name reduced to a
// safe plain name, a symbolic link at the target replaced rather than
// followed, a second run replacing the first, and a name that cannot be
// taken or does not fit giving no music instead of a stray file or an
// overflow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "music_extract.h"
#include "payload_fixture.h"

namespace fs = std::filesystem;

namespace {

class MusicExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("TMPDIR");
    saved_ = old ? old : "";
    hadTmpdir_ = old != nullptr;
    setenv("TMPDIR", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (hadTmpdir_) setenv("TMPDIR", saved_.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  std::string Extract(const char* name, const Bytes& bytes) {
    show_ = SlideShow{};
    MusicExtract(&show_, name, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return show_.musicPath;
  }
  ScratchDir dir_;
  SlideShow show_{};
  std::string saved_;
  bool hadTmpdir_ = false;
};

TEST(MusicSafeName, DropsDirectoriesAndReplacesUnsafeNames) {
  struct Case {
    const char* stored;
    const char* expected;
  } cases[] = {
      {"song.mp3", "song.mp3"},
      {"C:\\Music\\song.mp3", "song.mp3"},
      {"../../etc/passwd", "passwd"},
      {"C:song.ogg", "song.ogg"},
      {"a/b\\c:d.wav", "d.wav"},
      {"", "vorlix-music"},
      {"dir/", "vorlix-music"},
      {".", "vorlix-music"},
      {"music/..", "vorlix-music"},
      {"bad\x01name.ogg", "vorlix-music.ogg"},
      {"tab\there.mp3", "vorlix-music.mp3"},
      {"x\x7F.m\x01p3", "vorlix-music"},
  };
  for (const Case& c : cases) {
    char out[SHOW_MUSIC_NAME_SIZE];
    MusicSafeName(c.stored, out);
    EXPECT_STREQ(out, c.expected) << c.stored;
  }
}

TEST_F(MusicExtractTest, WritesTheBytesDirectlyInsideTheTemporaryFolder) {
  Bytes song{1, 2, 3, 4, 5};
  EXPECT_EQ(Extract("C:\\My Music\\song.mp3", song), dir_ / "song.mp3");
  EXPECT_EQ(ReadBytes(dir_ / "song.mp3"), song);
  Bytes second{9, 9};
  EXPECT_EQ(Extract("song.mp3", second), dir_ / "song.mp3");
  EXPECT_EQ(ReadBytes(dir_ / "song.mp3"), second);
  EXPECT_EQ(ListFolder(dir_.path()), std::vector<std::string>{"song.mp3"});
}

TEST_F(MusicExtractTest, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
  ScratchDir elsewhere;
  WriteBytes(elsewhere / "victim", Bytes{'k', 'e', 'e', 'p'});
  ASSERT_EQ(symlink((elsewhere / "victim").c_str(), (dir_ / "song.mp3").c_str()), 0);
  Bytes song{7, 7, 7};
  EXPECT_EQ(Extract("song.mp3", song), dir_ / "song.mp3");
  EXPECT_FALSE(fs::is_symlink(dir_ / "song.mp3"));
  EXPECT_EQ(ReadBytes(dir_ / "song.mp3"), song);
  EXPECT_EQ(ReadBytes(elsewhere / "victim"), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST_F(MusicExtractTest, ANameThatCannotBeTakenGivesNoMusicAndLeavesNothing) {
  fs::create_directory(dir_ / "song.mp3");
  WriteBytes(dir_ / "song.mp3/inside", Bytes{1});
  EXPECT_EQ(Extract("song.mp3", Bytes{4, 2}), "");
  EXPECT_EQ(ListFolder(dir_.path()), std::vector<std::string>{"song.mp3"});
  EXPECT_EQ(ListFolder(dir_ / "song.mp3"), std::vector<std::string>{"inside"});
}

TEST_F(MusicExtractTest, APathThatWouldNotFitGivesNoMusic) {
  std::string deep = dir_.path();
  while (deep.size() < 240) deep += "/aaaaaaaaaa";
  fs::create_directories(deep);
  setenv("TMPDIR", deep.c_str(), 1);
  std::string name(127, 'n');
  EXPECT_EQ(Extract(name.c_str(), Bytes{1}), "");
  EXPECT_TRUE(fs::is_empty(deep));
  std::string longer = deep + std::string(300 - deep.size(), 'b');
  setenv("TMPDIR", longer.c_str(), 1);
  EXPECT_EQ(Extract("a.mp3", Bytes{1}), "");
}

}  // namespace
