// vorlix-pack against input that would hang it, destroy an input or slip a
// broken show past --info: FIFOs and devices wherever a file is named, the
// output naming an input, shows with undecodable or cut-short pictures,
// programs cut short, signals and a file system that refuses the write.
// Every run is bounded by a timeout, so a hang fails instead of stalling.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <sys/stat.h>
#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pack_test_support.h"
#include "payload_reader.h"

namespace fs = std::filesystem;

namespace {

// True as soon as one entry's name starts with ".show.". The prefix carries the output's own name,
// so this finds the temporary only of a show written as "show", the name PackUntilSignalled uses.
bool HasTemporary(const std::string& folder) {
  for (const std::string& name : ListFolder(folder)) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; a name with ".show." further in does not count.
    if (name.rfind(".show.", 0) == 0) return true;
  }
  return false;
}

// Starts the tool on a long write (a sparse gigabyte of music) with every
// signal at its default, sends `signal` once its temporary exists, and
// returns the signal that ended it (0 when it ended by itself).
int PackUntilSignalled(const std::string& folder, int signal) {
  std::string music = folder + "/music", show = folder + "/show", pics = folder + "/pics";
  const char* argv[] = {VORLIX_PACK, "-q", "--no-sync", "--music", music.c_str(), "-o", show.c_str(), pics.c_str(),
                        nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Ignored signals and the blocked mask are inherited through exec. Without both sets a test
  // runner started with, say, SIGHUP ignored would pass that on to the tool, and the result would
  // depend on how the tests were launched.
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // The two sets stored above take effect only when their flags are set here.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid;
  int started = posix_spawn(&pid, VORLIX_PACK, nullptr, &attributes, const_cast<char**>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error instead of setting errno. No signal has the number -1, so the
  // caller's comparison fails when the tool did not start.
  if (started != 0) return -1;
  // Waits at most about 10 seconds (2000 times 5 ms) for the write to begin. If the temporary
  // never shows up the signal is sent all the same. A tool that has already ended stays a zombie
  // until waitpid below, so its pid cannot have passed to another process.
  for (int i = 0; i < 2000 && !HasTemporary(folder); ++i) usleep(5000);
  kill(pid, signal);
  int status = 0;
  waitpid(pid, &status, 0);
  std::error_code code;
  // If the tool finished before the signal reached it, its show is removed here so that the next
  // signal starts from the same folder. A temporary is left alone for the caller's listing to
  // find.
  fs::remove(show, code);
  // Only death by the signal itself counts. A tool that caught the signal, cleaned up and then
  // called exit, even with 128 plus the number, would give 0 here.
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Gives each test a scratch folder of its own holding two good pictures in "pics" and a FIFO that
// nobody writes to. Tests that compare whole folder listings count on exactly these entries, so
// anything added in SetUp must be added to their expected lists too.
class PackHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_ / "pics");
    WriteBytes(dir_ / "pics/a.jpg", MakeJpeg(16, 8));
    WriteBytes(dir_ / "pics/b.jpg", MakeJpeg(16, 8));
    // Opening a FIFO for reading blocks until a writer comes, which makes it a good probe for a
    // tool that opens before it checks. A failed assertion in SetUp keeps the test body from
    // running.
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  }
  // The quoted form is for command lines that go through the shell; calls made directly to the
  // file system use dir_ / name unquoted.
  std::string In(const std::string& name) const { return Quote(dir_ / name); }
  ScratchDir dir_;
};

TEST_F(PackHostile, SpecialFilesAreRefusedByNameAndNeverWaitedOn) {
  struct Case {
    const char* what;
    std::string command;
    std::string message;
  } cases[] = {
      {"picture", Pack("-o " + In("show") + " " + In("fifo")), "fifo: not a regular file"},
      {"captions file", Pack("-o " + In("show") + " --caption " + In("fifo") + " " + In("pics")),
       "fifo: not a regular file"},
      {"player", Pack("-o " + In("show") + " --player " + In("fifo") + " " + In("pics")), "fifo: not a regular file"},
      {"music", Pack("-o " + In("show") + " --music " + In("fifo") + " " + In("pics")), "fifo: not a regular file"},
      {"show", Pack("--info " + In("fifo")), "fifo: not a regular file"},
      {"device", Pack("--info /dev/zero"), "/dev/zero: not a regular file"},
      {"extract", Pack("--extract " + In("out") + " /dev/zero"), "/dev/zero: not a regular file"},
  };
  // Up to here "pics" holds only good pictures, so in the cases that pass it the refusal can come
  // only from the special file named beside it.
  for (const Case& c : cases) {
    RunResult run = RunCommand(c.command);
    // Asks for exactly 1, not just any failure, so that the tool's own refusal is told apart from
    // a run that had to be stopped.
    EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "show")) << c.what;
  }
  // Under a picture's name inside a folder: reported, or skipped with a warning.
  ASSERT_EQ(mkfifo((dir_ / "pics/c.jpg").c_str(), 0644), 0);
  // The folder now holds a third entry, a FIFO called c.jpg. Without --keep-going this one entry
  // fails the whole run, although a.jpg and b.jpg are good.
  RunResult folder = RunCommand(Pack("-o " + In("show") + " " + In("pics")));
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_NE(folder.err.find("pics/c.jpg: not a regular file"), std::string::npos) << folder.err;
  RunResult skipped = RunCommand(Pack("-o " + In("show") + " --keep-going " + In("pics")));
  ASSERT_EQ(skipped.exitCode, 0) << skipped.err;
  // The division binds before the plus, so the whole text from "pics/c.jpg" to "skipped" is joined
  // to the scratch folder's path, and the warning must carry the full path.
  EXPECT_NE(skipped.err.find("warning: " + dir_ / "pics/c.jpg: not a regular file, skipped"), std::string::npos)
      << skipped.err;
  // a.jpg and b.jpg are the two packed, and the FIFO is the one skipped.
  EXPECT_NE(skipped.err.find("2 pictures packed (0 rotated, 0 converted, 0 reduced, 1 skipped)"), std::string::npos);
}

TEST_F(PackHostile, TheOutputIsNeverOneOfTheInputs) {
  WriteBytes(dir_ / "music.ogg", Bytes(100, 7));
  WriteBytes(dir_ / "captions", Bytes{'a', '\t', 'A', '\n'});
  fs::copy_file(VORLIX_PLAYER, dir_ / "player");
  // A second name for the same file as pics/b.jpg. Comparing paths would not notice it, so this
  // case passes only if the tool compares the files' identity.
  fs::create_hard_link(dir_ / "pics/b.jpg", dir_ / "linked.jpg");
  struct Case {
    const char* what;
    std::string output;
    std::string extra;
  } cases[] = {
      {"a picture", "pics/a.jpg", ""},
      {"a picture inside a folder", "linked.jpg", ""},
      {"the music", "music.ogg", "--music " + In("music.ogg")},
      {"the captions file", "captions", "--caption " + In("captions")},
      {"the player", "player", "--player " + In("player")},
  };
  for (const Case& c : cases) {
    // The contents are taken before the run and compared after it, because a refusal that comes
    // after the output was opened for writing would already have emptied the input.
    Bytes before = ReadBytes(dir_ / c.output);
    // The picture folder is an input in every case, so the first two cases need no extra option:
    // their outputs are files that "pics" already contains.
    RunResult run = RunCommand(Pack("-o " + In(c.output) + " " + c.extra + " " + In("pics")));
    EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find("is the same file as the input"), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(ReadBytes(dir_ / c.output), before) << c.what;
  }
}

// Uses lstat so that a link is judged as a link: a symbolic link that leads to a device gives
// false, as does a regular file put in the device's place.
bool IsCharDevice(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// A socket bound at `path`, left there when the descriptor is closed.
bool MakeSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path has to leave room for a closing zero, which the zeroed address supplies. With Linux's
  // 108-byte sun_path, a path of 107 characters still fits and one of 108 is turned down.
  if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
  memcpy(address.sun_path, path.c_str(), path.size());
  bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

// As root, a rename over -o /dev/null replaces the system's /dev/null. The
// tests make their own device (or, unprivileged, link to /dev/null) and check
// that each special target is refused by name before anything is written.
TEST_F(PackHostile, TheOutputReplacesOnlyARegularFileOrWhatALinkLeadsTo) {
  fs::create_directory(dir_ / "folder");
  // Creating a device node needs privilege, so failure is expected for an ordinary user. It only
  // switches "null" to a symbolic link, and the message expected for that name switches with it.
  bool ownDevice = mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (!ownDevice) fs::create_symlink("/dev/null", dir_ / "null");
  fs::create_symlink("/dev/null", dir_ / "to-null");
  // A relative link is resolved from the folder it lies in, so this leads through to-null to
  // /dev/null. The expected message names that final target, not the link in between.
  fs::create_symlink("to-null", dir_ / "to-to-null");
  fs::create_symlink("folder", dir_ / "to-folder");
  fs::create_symlink("nowhere", dir_ / "dangling");
  ASSERT_TRUE(MakeSocket(dir_ / "socket"));
  struct Case {
    const char* name;
    std::string message;
  } cases[] = {
      {"null", ownDevice ? "null: is a character device, not a regular file" : "null: is a symbolic link to /dev/null"},
      {"to-null", "to-null: is a symbolic link to /dev/null, which is a character device, not a regular file"},
      {"to-to-null", "to-to-null: is a symbolic link to /dev/null, which is a character device"},
      {"fifo", "fifo: is a FIFO, not a regular file"},
      {"socket", "socket: is a socket, not a regular file"},
      {"folder", "folder: is a folder, not a regular file"},
      {"to-folder", "to-folder: is a symbolic link to " + fs::canonical(dir_ / "folder").string() + ", which is a folder"},
      {"dangling", "dangling: is a symbolic link that leads to nothing"},
  };
  // Taken once all the targets exist, so any name that appears or vanishes in a run shows up as a
  // difference. A listing holds names only; that each entry kept its type is checked after the
  // loop.
  std::vector<std::string> before = ListFolder(dir_.path());
  for (const Case& c : cases) {
    RunResult run = RunCommand(Pack("-o " + In(c.name) + " " + In("pics")));
    EXPECT_EQ(run.exitCode, 1) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << c.name << ": " << run.err;
    // The refusal has to come before the work starts, so no progress text may have been printed.
    EXPECT_EQ(run.err.find("packing"), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(ListFolder(dir_.path()), before) << c.name;
  }
  EXPECT_TRUE(IsCharDevice("/dev/null"));
  // Without privilege "null" is a link, for which IsCharDevice is false, so the check applies only
  // when the test made its own device.
  EXPECT_TRUE(!ownDevice || IsCharDevice(dir_ / "null"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_TRUE(fs::is_socket(dir_ / "socket"));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  for (const char* link : {"to-null", "to-to-null", "to-folder", "dangling"}) EXPECT_TRUE(fs::is_symlink(dir_ / link));

  // A link to a regular file (through another link, into another folder):
  // the file is replaced by the show, the links stay as they were.
  WriteBytes(dir_ / "folder/old-show", Bytes{'o', 'l', 'd'});
  // The chain is link-to-link, then show-link, then folder/old-show, so the file to be replaced
  // lies in a different folder from the link named on the command line.
  fs::create_symlink("folder/old-show", dir_ / "show-link");
  fs::create_symlink("show-link", dir_ / "link-to-link");
  RunResult linked = RunCommand(Pack("-o " + In("link-to-link") + " " + In("pics")));
  ASSERT_EQ(linked.exitCode, 0) << linked.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link-to-link"));
  EXPECT_EQ(fs::read_symlink(dir_ / "link-to-link"), "show-link");
  EXPECT_EQ(fs::read_symlink(dir_ / "show-link"), "folder/old-show");
  // The old content was just three bytes, so reading two pictures proves that the file at the end
  // of the chain was replaced.
  EXPECT_EQ(ReadPictures(dir_ / "folder/old-show").size(), 2u);
  // The replaced file must be the folder's only entry: a temporary left next to it would show
  // here.
  EXPECT_EQ(ListFolder(dir_ / "folder"), (std::vector<std::string>{"old-show"}));
}

// A show whose second picture is cut short and followed by the third record:
// the player cannot show it, and --info --check says so.
TEST_F(PackHostile, InfoCheckNamesEveryPictureThePlayerCannotShow) {
  Bytes jpeg = MakeJpeg(33, 17);
  Bytes cut(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
  // Only the start and end markers of a JPEG with no frame header between them, so there is no
  // size to read.
  Bytes headless{0xFF, 0xD8, 0xFF, 0xD9};
  // A frame header claiming 30000 x 30000 colour pixels, and nothing after it.
  Bytes huge{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x75, 0x30, 0x75, 0x30, 0x03,
             0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9};
  PayloadBuilder b;
  // The 1000 bytes stand in front of the payload where a player would be. The offsets below are
  // taken from b.bytes.size() and so count from the start of the file, these bytes included.
  b.Raw(Bytes(1000, 0));
  SlideShow s{};
  s.gamma = 1;
  b.Header(s, SHOW_AUTO_ADVANCE);
  b.U32(4);
  // The table that follows has 4 entries of 264 bytes, a 260-byte name and a 4-byte offset, so the
  // first record starts 1056 bytes after the count just written.
  uint32_t first = static_cast<uint32_t>(b.bytes.size() + 4 * 264);
  // A record is a 4-byte caption length, 2 caption bytes and the picture, so each offset is the
  // one before plus 6 plus that picture's size. The 4-byte headless picture, for example, puts the
  // fourth record 10 bytes after the third. Changing the caption below means changing these sums.
  uint32_t second = first + 4 + 2 + static_cast<uint32_t>(jpeg.size());
  uint32_t third = second + 4 + 2 + static_cast<uint32_t>(cut.size());
  uint32_t fourth = third + 4 + 2 + static_cast<uint32_t>(headless.size());
  // std::pair takes the literals as plain pointers, so all four pairs have one type in spite of
  // their names' different lengths.
  for (auto [name, offset] : {std::pair{"good.jpg", first}, std::pair{"cut.jpg", second},
                              std::pair{"empty.jpg", third}, std::pair{"huge.jpg", fourth}}) {
    b.Text(name, 260);
    b.U32(offset);
  }
  // Must keep the order used for the offsets above, or the table would point into the wrong
  // records.
  for (const Bytes* picture : {&jpeg, &cut, &headless, &huge}) {
    b.U32(2);
    b.Text("x", 2);
    b.Raw(*picture);
  }
  WriteBytes(dir_ / "show", b.bytes);
  RunResult plain = RunCommand(Pack("--info " + In("show")));
  // Plain --info describes the unusable pictures and still succeeds; only --check turns them into
  // a failure, as the second run shows.
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_NE(plain.out.find("empty.jpg\n       record at " + std::to_string(third) +
                           ", caption \"x\", JPEG 4 bytes, picture header cannot be read"),
            std::string::npos)
      << plain.out;
  // The figure agrees with three bytes a pixel: 30000 x 30000 x 3 is 2,700,000,000 bytes, which
  // divided by 1048576 and cut to a whole number is 2574.
  EXPECT_NE(plain.out.find("30000x30000, needs 2574 MB to decode: more than the player allows"), std::string::npos)
      << plain.out;
  RunResult check = RunCommand(Pack("--info --check " + In("show")));
  EXPECT_EQ(check.exitCode, 1);
  // Entries are numbered from 1, and the good picture must not be named among the failures.
  EXPECT_EQ(check.err.find("entry 1 "), std::string::npos) << check.err;
  EXPECT_NE(check.err.find("entry 2 (cut.jpg): would not show"), std::string::npos) << check.err;
  EXPECT_NE(check.err.find("entry 3 (empty.jpg): would not show"), std::string::npos) << check.err;
  EXPECT_NE(check.err.find("entry 4 (huge.jpg): would not show"), std::string::npos) << check.err;
}

TEST_F(PackHostile, AProgramCutShortIsReportedNotScannedFromItsFirstByte) {
  ASSERT_EQ(RunCommand(Pack("-o " + In("show") + " " + In("pics"))).exitCode, 0);
  Bytes show = ReadBytes(dir_ / "show");
  // A show begins with the player's program, so half the player's size cuts inside the program and
  // leaves its beginning, header included, in place.
  show.resize(fs::file_size(VORLIX_PLAYER) / 2);
  WriteBytes(dir_ / "cut", show);
  RunResult info = RunCommand(Pack("--info " + In("cut")));
  EXPECT_EQ(info.exitCode, 1);
  // The expected offset is the whole player's size, which cannot be had from the length of the cut
  // file; it has to come from the program's own header.
  EXPECT_NE(info.err.find("cut: the file is cut short: its program ends at offset " +
                          std::to_string(fs::file_size(VORLIX_PLAYER))),
            std::string::npos)
      << info.err;
}

TEST_F(PackHostile, AFailedWriteNamesTheReasonAndEverySignalRemovesTheTemporary) {
  // Shells count ulimit -f in units of 1024 or 512 bytes, so the limit comes to about a half or a
  // quarter of the player. Either way the write fails while the program is still being copied,
  // however small the pictures are.
  uintmax_t limitBlocks = fs::file_size(VORLIX_PLAYER) / 1024 / 2;
  std::string pack = Pack("-o " + In("show") + " " + In("pics"));
  // A signal ignored by the shell stays ignored in the tool, so passing the limit makes the write
  // fail with an error that the tool can report, instead of raising SIGXFSZ.
  RunResult ignored =
      RunCommand("trap '' XFSZ; ulimit -f " + std::to_string(limitBlocks) + "; " + pack);
  EXPECT_EQ(ignored.exitCode, 1);
  EXPECT_NE(ignored.err.find("File too large"), std::string::npos) << ignored.err;
  EXPECT_EQ(ListFolder(dir_.path()), (std::vector<std::string>{"fifo", "pics"}));
  // The same limit with the signal left alone, so now SIGXFSZ is delivered during the write. There
  // may be no message, but the folder must again hold neither show nor temporary.
  RunResult killed = RunCommand("ulimit -f " + std::to_string(limitBlocks) + "; " + pack);
  EXPECT_NE(killed.exitCode, 0);
  EXPECT_EQ(ListFolder(dir_.path()), (std::vector<std::string>{"fifo", "pics"})) << "SIGXFSZ";
  // Each signal that ends the tool while it writes (a sparse music file makes
  // the write long) takes the temporary with it.
  WriteBytes(dir_ / "music", Bytes{});
  // Extends the empty file to 1 GiB without storing any data, so the input takes almost no disk
  // space.
  ASSERT_EQ(truncate((dir_ / "music").c_str(), int64_t{1} << 30), 0);
  // The default action of each of these is to end the process. SIGKILL could not be listed, since
  // a process gets no chance to clean up after it.
  for (int signal : {SIGINT, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGTERM, SIGHUP}) {
    EXPECT_EQ(PackUntilSignalled(dir_.path(), signal), signal) << strsignal(signal);
    EXPECT_EQ(ListFolder(dir_.path()), (std::vector<std::string>{"fifo", "music", "pics"})) << strsignal(signal);
  }
}

TEST_F(PackHostile, AWindowsShowTakesTheWindowsPlayerBesideTheTool) {
  Bytes pe = SmallestPe();
  // The tool gets a folder of its own, so the test decides which players lie beside it: first
  // none, then only the Windows one.
  fs::create_directory(dir_ / "tool");
  fs::copy_file(VORLIX_PACK, dir_ / "tool/vorlix-pack");
  fs::permissions(dir_ / "tool/vorlix-pack", fs::perms::owner_all);
  std::string tool = "timeout 60 " + In("tool/vorlix-pack");
  // No --target is given: the .exe ending alone asks for a Windows player, while the plain name in
  // the next run asks for a Linux one.
  RunResult missing = RunCommand(tool + " -o " + In("show.exe") + " " + In("pics"));
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("no Windows player (vorlix.exe) beside vorlix-pack"), std::string::npos) << missing.err;
  RunResult linux = RunCommand(tool + " -o " + In("show") + " " + In("pics"));
  EXPECT_NE(linux.err.find("no Linux player (vorlix) beside vorlix-pack"), std::string::npos) << linux.err;

  WriteBytes(dir_ / "tool/vorlix.exe", pe);
  // Two ways to ask for Windows, by the output's ending and by --target. Their results are
  // compared byte for byte below, so the output's name must not influence the content.
  for (const std::string& arguments : {"-o " + In("show.exe"), "--target windows -o " + In("show-for-windows")}) {
    RunResult run = RunCommand(tool + " " + arguments + " " + In("pics"));
    ASSERT_EQ(run.exitCode, 0) << arguments << ": " << run.err;
  }
  Bytes show = ReadBytes(dir_ / "show.exe");
  EXPECT_EQ(Bytes(show.begin(), show.begin() + 1024), pe);
  EXPECT_EQ(ReadBytes(dir_ / "show-for-windows"), show);
  RunResult info = RunCommand(Pack("--info " + In("show.exe")));
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("payload at offset 1024 (scan from 1024)"), std::string::npos) << info.out;
  // 700 bytes end inside the 1024-byte program, so the header is there but the program it
  // describes is not complete.
  WriteBytes(dir_ / "cut.exe", Bytes(show.begin(), show.begin() + 700));
  RunResult cut = RunCommand(Pack("--info " + In("cut.exe")));
  EXPECT_EQ(cut.exitCode, 1);
  EXPECT_NE(cut.err.find("cut.exe: the file is cut short: its program ends at offset 1024, the file has 700 bytes"),
            std::string::npos)
      << cut.err;
  RunResult extract = RunCommand(Pack("--extract " + In("out") + " " + In("show.exe")));
  ASSERT_EQ(extract.exitCode, 0) << extract.err;
  // The picture must come back exactly as it went in, which covers packing and extracting behind a
  // Windows program.
  EXPECT_EQ(ReadBytes(dir_ / "out/a.jpg"), ReadBytes(dir_ / "pics/a.jpg"));
  RunResult wrong = RunCommand(Pack("--target windows --player " + Quote(VORLIX_PLAYER) + " -o " + In("x.exe") + " " +
                                    In("pics")));
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_NE(wrong.err.find("a Linux program, but the target is windows"), std::string::npos) << wrong.err;
  EXPECT_NE(info.out.find("player: Windows (another machine)\n"), std::string::npos) << info.out;
}

// linux is this machine's player (vorlix); linux-x86-64 and linux-arm64 name a
// machine, and take vorlix-linux-ARCH beside the tool unless it is this
// machine's; a player of another machine than the target's is refused, and
// --info says which player a show carries. The ARM64 player here is this
// machine's with its header's machine changed.
TEST_F(PackHostile, EachLinuxTargetTakesThePlayerOfItsMachine) {
  fs::create_directory(dir_ / "tool");
  for (const char* file : {"vorlix-pack", "vorlix"}) {
    fs::copy_file(std::string(file) == "vorlix" ? VORLIX_PLAYER : VORLIX_PACK, dir_ / (std::string("tool/") + file));
    fs::permissions(dir_ / (std::string("tool/") + file), fs::perms::owner_all);
  }
  Bytes arm = ReadBytes(VORLIX_PLAYER);
  // Bytes 18 and 19 are written next, so the file has to be long enough to hold them.
  ASSERT_GT(arm.size(), 20u);
  arm[18] = 183, arm[19] = 0;  // EM_AARCH64
  const std::string tool = "timeout 60 " + In("tool/vorlix-pack");

  // Run before vorlix-linux-arm64 exists. This machine's own player is already beside the tool and
  // must not be taken in its place.
  RunResult missing = RunCommand(tool + " --target linux-arm64 -o " + In("show") + " " + In("pics"));
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("no Linux ARM64 player (vorlix-linux-arm64) beside vorlix-pack"), std::string::npos)
      << missing.err;
  WriteBytes(dir_ / "tool/vorlix-linux-arm64", arm);
  // The same bytes outside the tool's folder, to be named with --player in the refusals at the
  // end.
  WriteBytes(dir_ / "arm-player", arm);

  struct Case {
    const char* target;
    const char* player;  // what --info says
    // Chooses which player's bytes the show must begin with.
    bool arm;
  } cases[] = {{"linux", "Linux x86-64", false}, {"linux-x86-64", "Linux x86-64", false},
               {"linux-arm64", "Linux ARM64", true}};
  // The table expects "Linux x86-64" for the plain linux target, so the test takes the player
  // built for this machine to be an x86-64 one.
  const Bytes x86 = ReadBytes(VORLIX_PLAYER);
  for (const Case& c : cases) {
    const std::string name = std::string("show-") + c.target, show = In(name);
    RunResult run = RunCommand(tool + " --quiet --target " + c.target + " -o " + show + " " + In("pics"));
    ASSERT_EQ(run.exitCode, 0) << c.target << ": " << run.err;
    const Bytes written = ReadBytes(dir_ / name);
    const Bytes& player = c.arm ? arm : x86;
    // Has to stop the test on failure: the comparison below reads as many bytes from the show as
    // the player has and would run past the end of a shorter one.
    ASSERT_GT(written.size(), player.size()) << c.target;
    EXPECT_TRUE(std::equal(player.begin(), player.end(), written.begin())) << c.target << ": the wrong player";
    RunResult info = RunCommand(Pack("--info " + show));
    // The line breaks on both sides make this match a whole line, so text before or after the
    // machine's name would fail.
    EXPECT_NE(info.out.find(std::string("\nplayer: ") + c.player + "\n"), std::string::npos) << c.target << info.out;
    RunResult json = RunCommand(Pack("--info --json " + show));
    EXPECT_NE(json.out.find(std::string("\"player\": \"") + c.player + "\""), std::string::npos) << c.target << json.out;
  }

  struct Wrong {
    std::string arguments;
    const char* error;
  } wrongs[] = {
      {"--target linux-x86-64 --player " + In("arm-player"), "a Linux ARM64 program, but the target is linux-x86-64"},
      {"--target linux-arm64 --player " + Quote(VORLIX_PLAYER), "a Linux x86-64 program, but the target is linux-arm64"},
  };
  // Tries the mismatch in both directions; the refusal must name the player's machine as well as
  // the target, and leave no output.
  for (const Wrong& w : wrongs) {
    RunResult run = RunCommand(Pack(w.arguments + " -o " + In("refused") + " " + In("pics")));
    EXPECT_EQ(run.exitCode, 1) << w.arguments;
    EXPECT_NE(run.err.find(w.error), std::string::npos) << w.arguments << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "refused")) << w.arguments;
  }
}

}  // namespace
