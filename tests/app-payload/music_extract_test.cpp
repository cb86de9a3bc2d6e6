// Music extraction: the stored name reduced to a safe plain name; the file
// made in a new folder of its own inside the temporary folder, which only
// its owner may enter, whatever the umask; nothing that was there before
// opened, followed or replaced; each extraction a folder of its own; and
// MusicRemove taking file and folder away. A path that would not fit gives
// no music and leaves nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/host_path.h"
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
    return vorlix::WidePathToHost(show_.musicPath);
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

TEST_F(MusicExtractTest, WritesTheBytesIntoAFolderOfItsOwnAndRemovesBoth) {
  const mode_t umaskBefore = umask(0);
  const Bytes song{1, 2, 3, 4, 5};
  const std::string path = Extract("C:\\My Music\\song.mp3", song);
  umask(umaskBefore);
  const fs::path file(path), folder = file.parent_path();
  EXPECT_EQ(file.filename(), "song.mp3");
  EXPECT_EQ(folder.parent_path(), fs::path(dir_.path()));
  EXPECT_EQ(folder.filename().string().rfind("vorlix-", 0), 0u) << folder;
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0700u) << "the owner's alone, even with umask 0";
  EXPECT_EQ(ReadBytes(path), song);

  SlideShow second{};
  MusicExtract(&second, "song.mp3", song.data(), uint32_t(song.size()));
  const std::string secondPath = vorlix::WidePathToHost(second.musicPath);
  EXPECT_NE(fs::path(secondPath).parent_path(), folder) << "each run makes a folder of its own";
  EXPECT_EQ(ReadBytes(secondPath), song);

  MusicRemove(show_.musicPath);
  MusicRemove(second.musicPath);
  EXPECT_EQ(show_.musicPath[0], 0);
  EXPECT_EQ(ListFolder(dir_.path()), std::vector<std::string>{});
  MusicRemove(show_.musicPath);  // an empty path: nothing
}

// Whatever is in the temporary folder under the stored name, a file, a link
// to someone's file or a folder, stays exactly as it was.
TEST_F(MusicExtractTest, NothingThatExistsIsOpenedFollowedOrReplaced) {
  const std::string elsewhere = dir_ / "elsewhere";
  fs::create_directory(elsewhere);
  const Bytes keep{'k', 'e', 'e', 'p'};
  WriteBytes(elsewhere + "/victim", keep);
  WriteBytes(dir_ / "victim.txt", keep);
  WriteBytes(dir_ / ".X99-lock", keep);
  ASSERT_EQ(symlink((elsewhere + "/victim").c_str(), (dir_ / "song.mp3").c_str()), 0);
  fs::create_directory(dir_ / "tune.wav");
  for (const char* name : {"victim.txt", ".X99-lock", "song.mp3", "tune.wav"}) {
    const Bytes song{7, 7, 7};
    const std::string path = Extract(name, song);
    ASSERT_NE(path, "") << name;
    EXPECT_EQ(fs::path(path).filename(), name);
    EXPECT_NE(fs::path(path).parent_path(), fs::path(dir_.path())) << name;
    EXPECT_EQ(ReadBytes(path), song) << name;
    MusicRemove(show_.musicPath);
  }
  EXPECT_EQ(ReadBytes(dir_ / "victim.txt"), keep);
  EXPECT_EQ(ReadBytes(dir_ / ".X99-lock"), keep);
  EXPECT_EQ(ReadBytes(elsewhere + "/victim"), keep);
  EXPECT_TRUE(fs::is_symlink(dir_ / "song.mp3"));
  EXPECT_TRUE(fs::is_directory(dir_ / "tune.wav"));
  EXPECT_EQ(ListFolder(dir_.path()), (std::vector<std::string>{".X99-lock", "elsewhere", "song.mp3", "tune.wav", "victim.txt"}));
}

TEST_F(MusicExtractTest, ATemporaryFolderThatIsMissingGivesNoMusic) {
  setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
  EXPECT_EQ(Extract("a.mp3", Bytes{1}), "");
  EXPECT_EQ(ListFolder(dir_.path()), std::vector<std::string>{});
}

TEST_F(MusicExtractTest, APathThatWouldNotFitGivesNoMusicAndLeavesNothing) {
  std::string deep = dir_.path();
  while (deep.size() < 220) deep += "/aaaaaaaaaa";
  fs::create_directories(deep);
  setenv("TMPDIR", deep.c_str(), 1);
  std::string name(127, 'n');
  EXPECT_EQ(Extract(name.c_str(), Bytes{1}), "");
  EXPECT_TRUE(fs::is_empty(deep)) << "the folder made for it is gone again";
  std::string longer = deep + std::string(300 - deep.size(), 'b');
  setenv("TMPDIR", longer.c_str(), 1);
  EXPECT_EQ(Extract("a.mp3", Bytes{1}), "");
}

}  // namespace
