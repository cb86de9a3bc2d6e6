// The show's music file as a user finds it: under its stored name (ANSI
// text in the show) in the folder's own encoding, in a folder of the run's
// own, and the very file the music player then opens; the temporary folder
// afterwards exactly as it was before the show, whatever it held under the
// stored name (a file of the user's, an X server's lock, another user's
// music in a sticky folder); and no file at all, neither the music nor a
// half-made copy, when it cannot be written whole. The show plays on in
// every case. How each way of ending a show removes the file is in the
// desktop tests, where a show runs long enough to be looked at.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "kernel/host_path.h"
#include "music_extract.h"
#include "media_graph.h"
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
  std::string file;    // the music file's name, UTF-8
};

const NameCase kNameCases[] = {
    {"an accented name", "Caf\xE9.wav", "plain", "Caf\xC3\xA9.wav"},
    {"an accented folder", "tune.wav", kAccentedFolder, "tune.wav"},
    {"both, and a euro sign", "C:\\Musik\\\x80 Caf\xE9.wav", kAccentedFolder, "\xE2\x82\xAC Caf\xC3\xA9.wav"},
    {"a folder that is not UTF-8", "tune.wav", "caf\xE9", "tune.wav"},
};

// The path the show keeps after writing the file is the one the music
// player opens: it renders only a file it found.
TEST_F(PlayerMusic, TheMusicPlayerOpensTheFileThatWasWrittenUnderItsStoredName) {
  vorlix::UseVirtualScreen(64, 64, 32);
  const Bytes tone = ToneWav(0.2, 440);
  const char* saved = getenv("TMPDIR");
  const std::string keep = saved ? saved : "";
  for (const NameCase& c : kNameCases) {
    const std::string folder = Folder(c.folder);
    setenv("TMPDIR", (folder + "/").c_str(), 1);
    SlideShow show{};
    MusicExtract(&show, c.stored.c_str(), tone.data(), uint32_t(tone.size()));
    const fs::path path = vorlix::WidePathToHost(show.musicPath);
    EXPECT_EQ(path.filename(), c.file) << c.what;
    EXPECT_EQ(path.parent_path().parent_path(), fs::path(folder)) << c.what;
    EXPECT_EQ(ReadBytes(path), tone) << c.what;
    MusicPlayer* player = MusicPlayerNew();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(MusicPlayerOpen(player, show.musicPath), 0) << c.what;
    EXPECT_NE(player->ready, 0) << c.what;
    MusicPlayerDelete(player);
    MusicRemove(show.musicPath);
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{}) << c.what;
    fs::remove_all(folder);
  }
  if (saved) setenv("TMPDIR", keep.c_str(), 1);
  else unsetenv("TMPDIR");
}

// A sticky folder shared by everyone, as /tmp is, holding files of the same
// names as the shows' music: the user's own file, an X server's lock file
// and another user's music. Each show runs with its music and leaves the
// folder as it found it.
TEST_F(PlayerMusic, TheTemporaryFolderIsLeftExactlyAsItWas) {
  const std::string shared = Folder("shared");
  chmod(shared.c_str(), 01777);
  const Bytes mine{'m', 'i', 'n', 'e'}, lock{'4', '2', '\n'}, theirs(4096, 0x33);
  WriteBytes(shared + "/victim.txt", mine);
  WriteBytes(shared + "/.X99-lock", lock);
  WriteBytes(shared + "/music.mp3", theirs);
  const uid_t other = getuid() == 0 ? 65534 : getuid();
  ASSERT_EQ(chown((shared + "/music.mp3").c_str(), other, other), 0);
  for (const char* name : {"victim.txt", ".X99-lock", "music.mp3"}) {
    ExpectTheShowPlayed(PlayWith(MusicShow(name, ToneWav(0.2, 440)), "", "", shared), name);
    EXPECT_EQ(ListFolder(shared), (std::vector<std::string>{".X99-lock", "music.mp3", "victim.txt"})) << name;
    EXPECT_EQ(ReadBytes(shared + "/victim.txt"), mine) << name;
    EXPECT_EQ(ReadBytes(shared + "/.X99-lock"), lock) << name;
    EXPECT_EQ(ReadBytes(shared + "/music.mp3"), theirs) << name;
    struct stat info {};
    ASSERT_EQ(stat((shared + "/music.mp3").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, other) << name;
  }
}

TEST_F(PlayerMusic, LoopedMusicStartsAgainAtItsEnd) {
  vorlix::UseVirtualScreen(64, 64, 32);
  const std::string path = temp() / "loop.wav";
  // Longer than the media framework reads ahead, so that its end comes while it plays.
  WriteBytes(path, SilenceWav(2));
  MusicPlayer* player = MusicPlayerNew();
  ASSERT_NE(player, nullptr);
  MusicPlayerSetLoop(player, 1);
  ASSERT_EQ(MusicPlayerOpen(player, vorlix::HostPathToWide(path).c_str()), 0);
  MusicPlayerPlay(player);
  // Real time: the silent sink plays at the real pace. Generous for a busy machine.
  for (int waited = 0; waited < 20000 && MediaGraphRestarts(player->graph) < 1; waited += 10) usleep(10000);
  EXPECT_GE(MediaGraphRestarts(player->graph), 1);
  MusicPlayerDelete(player);
}

// A file size limit stops the write part way (as a full disk would): no
// truncated file and no folder are left.
TEST_F(PlayerMusic, MusicThatCannotBeWrittenWholeLeavesNothingBehind) {
  const Bytes large(256 * 1024, 0x42);
  const std::string limited = Folder("limited");
  ExpectTheShowPlayed(PlayWith(MusicShow("tune.wav", large), "", "trap '' XFSZ; ulimit -f 64; ", limited),
                      "a file size limit");
  EXPECT_EQ(ListFolder(limited), std::vector<std::string>{}) << "no truncated file, no folder";
}

}  // namespace
