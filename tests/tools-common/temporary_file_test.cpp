// A file written beside its target is never left behind: not by an owner
// that goes out of scope, not by work of several files that fails halfway,
// not by a signal; and a signal the caller ignores stays ignored.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/scratch_dir.h"
#include "temporary_file.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Text(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(TemporaryFile, IsHiddenBesideItsTargetAndGoneUnlessKept) {
  ScratchDir dir;
  Write(dir / "old", "old");
  {
    TemporaryFile file;
    ASSERT_TRUE(file.Create(dir / "show", 0640));
    EXPECT_EQ(fs::path(file.path()).parent_path(), fs::path(dir.path()));
    EXPECT_EQ(fs::path(file.path()).filename().string().rfind(".show.", 0), 0u) << file.path();
    EXPECT_EQ(fs::status(file.path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Write(file.AddSideName("-side"), "scratch");
    EXPECT_EQ(Names(dir.path()).size(), 3u);
  }
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"old"}) << "the owner removes both names";

  TemporaryFile file;
  ASSERT_TRUE(file.Create(dir / "old", 0644));
  ASSERT_EQ(write(file.fd(), "new", 3), 3);
  ASSERT_TRUE(file.Close());
  EXPECT_FALSE(file.Place(dir / "old", false));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Text(dir / "old"), "old") << "no replacing without asking";
  ASSERT_TRUE(file.Place(dir / "old", true));
  file.Keep();
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"old"});
  EXPECT_EQ(Text(dir / "old"), "new");
}

TEST(TemporaryFile, WorkOfSeveralFilesIsUndoneWholeUntilKept) {
  ScratchDir dir;
  {
    std::vector<TemporaryFile> files(3);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(files[i].Create(dir / std::to_string(i), 0644));
    ASSERT_TRUE(files[0].Place(dir / "0", false));
    ASSERT_TRUE(files[1].Place(dir / "1", false));
    EXPECT_EQ(Names(dir.path()).size(), 3u);
  }
  EXPECT_TRUE(Names(dir.path()).empty()) << "placed but not kept is taken back";
}

// In a child: a temporary, one placed but not kept, and a side file made by
// hand; then `signal`, `ignoredFirst` ignored before the first file is made.
int ChildEndedBy(const ScratchDir& dir, int signal, bool ignoredFirst) {
  const pid_t pid = fork();
  if (pid == 0) {
    ::signal(signal, ignoredFirst ? SIG_IGN : SIG_DFL);
    TemporaryFile unfinished, placed;
    if (!unfinished.Create(dir / "unfinished", 0644) || !placed.Create(dir / "placed", 0644) ||
        !placed.Place(dir / "placed", true))
      _exit(100);
    Write(unfinished.AddSideName("-side"), "scratch");
    raise(signal);
    _exit(0);  // the files stay: no owner's destructor runs
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

TEST(TemporaryFile, ASignalThatEndsTheToolTakesEveryUnfinishedFileWithIt) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE}) {
    ScratchDir dir;
    EXPECT_EQ(ChildEndedBy(dir, signal, false), signal) << strsignal(signal);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{}) << strsignal(signal);
  }
  ScratchDir dir;
  EXPECT_EQ(ChildEndedBy(dir, SIGHUP, true), 0) << "an ignored signal stays ignored";
  EXPECT_EQ(Names(dir.path()).size(), 3u);
}

}  // namespace
