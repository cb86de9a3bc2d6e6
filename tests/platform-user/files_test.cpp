// File services by ANSI name: names reach the system as UTF-8, and the
// temporary folder comes back as ANSI, so the two meet on the same file;
// CREATE_NEW never opens what exists (links included) and leaves the mode to
// the umask; writes either complete or fail; MoveFileExA replaces a file or a
// link itself but never a folder; DeleteFileA; handles closed once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "windows.h"

namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vorlix-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  // `name` (ANSI) inside the folder, as a caller would spell it.
  std::string Ansi(const std::string& name) const { return dir + "/" + name; }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static HANDLE CreateNew(const std::string& name) {
    return CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  static bool Write(HANDLE file, const std::string& text) {
    DWORD written = 0;
    return WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
  }

  std::string dir;
};

TEST_F(Files, CreateNewMakesAFileUnderTheUtf8FormOfItsName) {
  const mode_t saved = umask(027);
  HANDLE file = CreateNew(Ansi("Caf\xE9 \x80.txt"));
  umask(saved);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Write(file, "hello"));
  EXPECT_TRUE(CloseHandle(file));
  const std::string onDisk = dir + "/Caf\xC3\xA9 \xE2\x82\xAC.txt";
  EXPECT_EQ(Contents(onDisk), "hello");
  struct stat info {};
  ASSERT_EQ(stat(onDisk.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "0666 less the umask";
  // The handle is gone: neither a write nor a second close reaches anything.
  EXPECT_FALSE(WriteFile(file, "x", 1, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(Files, CreateNewNeverOpensWhatIsThere) {
  Put(dir + "/victim", "keep");
  Put(dir + "/file", "old");
  ASSERT_EQ(symlink((dir + "/victim").c_str(), (dir + "/link").c_str()), 0);
  ASSERT_EQ(symlink((dir + "/nowhere").c_str(), (dir + "/dangling").c_str()), 0);
  fs::create_directory(dir + "/folder");
  for (const char* name : {"file", "link", "dangling", "folder"}) {
    EXPECT_EQ(CreateNew(Ansi(name)), INVALID_HANDLE_VALUE) << name;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS)) << name;
  }
  EXPECT_EQ(Contents(dir + "/victim"), "keep");
  EXPECT_EQ(Contents(dir + "/file"), "old");
  EXPECT_FALSE(fs::exists(dir + "/nowhere"));
  EXPECT_EQ(CreateNew(Ansi("missing/file")), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

// A write the system stops part way (here a file size limit, as a full disk
// would) fails with what got written counted; it never reports success.
TEST_F(Files, AWriteTheSystemCutsShortFails) {
  const std::string name = Ansi("limited");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    HANDLE file = CreateNew(name);
    const std::string large(20000, 'x');
    DWORD written = 0;
    const BOOL ok = WriteFile(file, large.data(), DWORD(large.size()), &written, nullptr);
    const DWORD error = GetLastError();
    CloseHandle(file);
    _exit(!ok && error == ERROR_DISK_FULL && written == 4096 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fs::file_size(dir + "/limited"), 4096u);
}

TEST_F(Files, MoveReplacesAFileOrALinkButNeverAFolder) {
  Put(dir + "/victim", "keep");
  ASSERT_EQ(symlink((dir + "/victim").c_str(), (dir + "/link").c_str()), 0);
  Put(dir + "/file", "old");
  fs::create_directory(dir + "/folder");
  struct Case {
    const char* target;
    DWORD flags;
    bool moved;
    DWORD error;
  } cases[] = {
      {"file", MOVEFILE_REPLACE_EXISTING, true, 0},
      {"link", MOVEFILE_REPLACE_EXISTING, true, 0},
      {"folder", MOVEFILE_REPLACE_EXISTING, false, ERROR_ACCESS_DENIED},
      {"fresh \xE9", 0, true, 0},
  };
  for (const Case& c : cases) {
    Put(dir + "/new", c.target);
    EXPECT_EQ(MoveFileExA(Ansi("new").c_str(), Ansi(c.target).c_str(), c.flags) != FALSE, c.moved) << c.target;
    if (!c.moved) {
      EXPECT_EQ(GetLastError(), c.error) << c.target;
      EXPECT_EQ(Contents(dir + "/new"), c.target) << c.target << ": the source stays";
      continue;
    }
    EXPECT_FALSE(fs::exists(dir + "/new")) << c.target;
  }
  EXPECT_FALSE(fs::is_symlink(dir + "/link"));
  EXPECT_EQ(Contents(dir + "/link"), "link");
  EXPECT_EQ(Contents(dir + "/victim"), "keep") << "a link's target is never written";
  EXPECT_EQ(Contents(dir + "/fresh \xC3\xA9"), "fresh \xE9");
  // Without the flag an existing name is not replaced.
  Put(dir + "/new", "again");
  EXPECT_FALSE(MoveFileExA(Ansi("new").c_str(), Ansi("file").c_str(), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(Contents(dir + "/file"), "file");
}

TEST_F(Files, DeleteRemovesAFileOrALinkOnly) {
  Put(dir + "/Caf\xC3\xA9", "x");
  Put(dir + "/victim", "keep");
  ASSERT_EQ(symlink((dir + "/victim").c_str(), (dir + "/link").c_str()), 0);
  fs::create_directory(dir + "/folder");
  EXPECT_TRUE(DeleteFileA(Ansi("Caf\xE9").c_str()));
  EXPECT_TRUE(DeleteFileA(Ansi("link").c_str()));
  EXPECT_EQ(Contents(dir + "/victim"), "keep");
  EXPECT_FALSE(DeleteFileA(Ansi("folder").c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileA(Ansi("missing").c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(fs::exists(dir + "/Caf\xC3\xA9"));
}

// The folder's UTF-8 name comes back as ANSI; a name with no ANSI form, or
// not UTF-8 at all, cannot be named and gives no folder.
TEST(TempPath, ComesBackAsAnsiOrNotAtAll) {
  struct Case {
    const char* tmpdir;
    const char* expected;  // null: no folder
  } cases[] = {
      {"/tmp/d\xC3\xA9j\xC3\xA0", "/tmp/d\xE9j\xE0/"},
      {"/tmp/\xE2\x82\xAC", "/tmp/\x80/"},
      {"/tmp/\xE6\x97\xA5", nullptr},
      {"/tmp/\xE9", nullptr},
  };
  const char* saved = std::getenv("TMPDIR");
  const std::string keep = saved ? saved : "";
  for (const Case& c : cases) {
    setenv("TMPDIR", c.tmpdir, 1);
    char buffer[MAX_PATH] = "untouched";
    const DWORD length = GetTempPathA(sizeof buffer, buffer);
    if (!c.expected) {
      EXPECT_EQ(length, 0u) << c.tmpdir;
      EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION)) << c.tmpdir;
      EXPECT_STREQ(buffer, "untouched");
      continue;
    }
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(length, std::string(c.expected).size());
  }
  if (saved) setenv("TMPDIR", keep.c_str(), 1);
  else unsetenv("TMPDIR");
}

}  // namespace
