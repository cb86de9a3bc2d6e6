// The show's music file as a user finds it in the temporary folder: under
// its stored name (ANSI text in the show) in the folder's own encoding, in a
// folder whose name has accented letters too, and the very file the music
// player then opens; with the permissions the user's umask gives; and no
// file at all, neither the music nor a half-made copy, when it cannot be
// written whole or put in place. The show plays on in every case.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "music_extract.h"
#include "music_player.h"
#include "screen/virtual/virtual_screen.h"
#include "show_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kAccentedFolder = "d\xC3\xA9j\xC3\xA0";  // "déjà" in UTF-8

class PlayerMusic : public ::testing::Test, public ShowFixture {
 protected:
  // A show of two pictures, one second each, with `music` stored as `name`.
  std::string MusicShow(const std::string& name, const Bytes& music) {
    ShowSpec spec;
    spec.flags |= SHOW_AUTO_ADVANCE;
    spec.delay = 1.0f;
    spec.pictures = NumberedPictures(2);
    spec.musicName = name;
    spec.music = music;
    return Make(spec);
  }
  std::string Folder(const std::string& name) {
    const std::string folder = temp() / name;
    fs::create_directories(folder);
    return folder;
  }
  static void ExpectTheShowPlayed(const ShowRun& run, const std::string& what) {
    EXPECT_EQ(run.exitCode, 1) << what;
    EXPECT_EQ(run.err, "") << what;
    EXPECT_EQ(run.titles(), (std::vector<std::string>{"0 e0", "1000 e1"})) << what;
  }
};

struct NameCase {
  const char* what;
  std::string stored;  // Windows-1252, as the show holds it
  std::string folder;  // below the temporary folder, UTF-8
  std::string file;    // what the folder then holds, UTF-8
};

const NameCase kNameCases[] = {
    {"an accented name", "Caf\xE9.wav", "plain", "Caf\xC3\xA9.wav"},
    {"an accented folder", "tune.wav", kAccentedFolder, "tune.wav"},
    {"both, and a euro sign", "C:\\Musik\\\x80 Caf\xE9.wav", kAccentedFolder, "\xE2\x82\xAC Caf\xC3\xA9.wav"},
};

TEST_F(PlayerMusic, TheFileTakesItsNameInTheFoldersEncodingWhateverTheLetters) {
  const Bytes tone = ToneWav();
  for (const NameCase& c : kNameCases) {
    const std::string folder = Folder(c.folder);
    ExpectTheShowPlayed(PlayWith(MusicShow(c.stored, tone), "", "", folder + "/"), c.what);
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{c.file}) << c.what;
    EXPECT_EQ(ReadBytes(folder + "/" + c.file), tone) << c.what;
    fs::remove_all(folder);
  }
}

// The path the show keeps after writing the file is the one the music
// player opens: it renders only a file it found.
TEST_F(PlayerMusic, TheMusicPlayerOpensTheFileThatWasWritten) {
  vorlix::UseVirtualScreen(64, 64, 32);
  const Bytes tone = ToneWav();
  const char* saved = getenv("TMPDIR");
  const std::string keep = saved ? saved : "";
  for (const NameCase& c : kNameCases) {
    const std::string folder = Folder(c.folder);
    setenv("TMPDIR", (folder + "/").c_str(), 1);
    SlideShow show{};
    MusicExtract(&show, c.stored.c_str(), tone.data(), uint32_t(tone.size()));
    EXPECT_NE(show.musicPath[0], '\0') << c.what;
    MusicPlayer* player = MusicPlayerNew();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(MusicPlayerOpen(player, show.musicPath), 0) << c.what;
    EXPECT_NE(player->ready, 0) << c.what;
    MusicPlayerDelete(player);
    fs::remove_all(folder);
  }
  if (saved) setenv("TMPDIR", keep.c_str(), 1);
  else unsetenv("TMPDIR");
}

TEST_F(PlayerMusic, TheFileHasThePermissionsTheUmaskGives) {
  struct Case {
    const char* umask;
    mode_t mode;
  } cases[] = {{"077", 0600}, {"022", 0644}, {"002", 0664}};
  for (const Case& c : cases) {
    const std::string folder = Folder(std::string("umask") + c.umask);
    ExpectTheShowPlayed(PlayWith(MusicShow("tune.wav", ToneWav()), "", std::string("umask ") + c.umask + "; ", folder),
                        c.umask);
    struct stat info {};
    ASSERT_EQ(stat((folder + "/tune.wav").c_str(), &info), 0) << c.umask;
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.umask;
  }
}

// A file size limit stops the write part way (as a full disk would); the
// name taken by a folder refuses the rename. Either way nothing is left.
TEST_F(PlayerMusic, MusicThatCannotBeWrittenWholeOrPutInPlaceLeavesNothingBehind) {
  const Bytes large(256 * 1024, 0x42);
  const std::string limited = Folder("limited");
  ExpectTheShowPlayed(PlayWith(MusicShow("tune.wav", large), "", "trap '' XFSZ; ulimit -f 64; ", limited),
                      "a file size limit");
  EXPECT_EQ(ListFolder(limited), std::vector<std::string>{}) << "no truncated file in place, no half-made copy";

  const std::string taken = Folder("taken");
  fs::create_directory(taken + "/tune.wav");
  for (int run = 0; run < 2; ++run) {
    ExpectTheShowPlayed(PlayWith(MusicShow("tune.wav", ToneWav()), "", "", taken), "a folder at the name");
    EXPECT_EQ(ListFolder(taken), std::vector<std::string>{"tune.wav"}) << "run " << run;
    EXPECT_TRUE(fs::is_empty(taken + "/tune.wav"));
  }
}

}  // namespace
