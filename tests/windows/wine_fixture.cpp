// The Wine fixture; see the header.
#include "wine_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

// Runs Windows programs under Wine on a test X server and compares the pictures they show.
// WineUnavailable checks the prerequisites and also sets up the environment, so it comes before
// any run. RunWine waits for its program to end, while WineProcess leaves it running so that a
// test can send keys before collecting the exit code with Wait.
extern char** environ;

namespace fs = std::filesystem;

std::string TestDisplay() {
  const char* display = std::getenv("VORLIX_TEST_DISPLAY");
  return display ? display : "";
}

std::string WineUnavailable() {
  if (TestDisplay().empty()) return "no test X server (VORLIX_TEST_DISPLAY is unset)";
  if (std::system("command -v wine >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null") != 0)
    return "wine, xdotool or xwd missing";
  if (!fs::exists(WindowsProgram("vorlix.exe"))) return "no Windows build at " VORLIX_WINDOWS_BIN;
  // Changed in this process itself, overwriting inherited values, because Start hands environ to
  // its child.
  setenv("WINEPREFIX", VORLIX_WINE_PREFIX, 1);
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);  // no Mono or Gecko installer prompts
  setenv("WINEDEBUG", "-all", 1);
  setenv("DISPLAY", TestDisplay().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  return "";
}

std::string WindowsProgram(const std::string& name) { return std::string(VORLIX_WINDOWS_BIN) + "/" + name; }

std::string WineTempFolder() {
  std::error_code error;
  // With the error code, a missing users folder yields an empty loop instead of an exception.
  for (const auto& user : fs::directory_iterator(fs::path(VORLIX_WINE_PREFIX) / "drive_c/users", error)) {
    if (user.path().filename() == "Public") continue;
    // Where Wine keeps %TEMP% has moved between its versions.
    for (const char* place : {"Temp", "AppData/Local/Temp"})
      if (fs::is_directory(user.path() / place)) return (user.path() / place).string();
  }
  return "";
}

RunResult RunWine(const std::string& program, const std::vector<std::string>& args, int seconds) {
  // After the given seconds timeout sends SIGTERM, then SIGKILL 5 seconds later; a run that ends
  // on the SIGTERM gives exit code 124.
  std::string command = "timeout -k 5 ";
  command += std::to_string(seconds);
  command += " wine ";
  command += Quote(program);
  for (const std::string& arg : args) command.append(" ").append(Quote(arg));
  return RunCommand(command);
}

// A positive pid_ marks a child not yet reaped. SIGTERM goes to timeout, which passes it on to
// wine; SIGKILL cannot be passed on, so it is the last resort.
WineProcess::~WineProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    Wait(10);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
}

bool WineProcess::Start(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                        int limitSeconds) {
  dir_ = dir;
  std::vector<std::string> words = {"timeout", "-k", "5", std::to_string(limitSeconds), "wine", program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, which must stay unchanged until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int spawned = posix_spawnp(&pid_, "timeout", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Keeps Wait and the destructor away from a pid that is unspecified after a failed spawn.
  if (spawned != 0) pid_ = -1;
  return pid_ > 0;
}

// Polls every 50 ms. A result of -1 means time ran out or a signal ended the child; once reaped,
// later calls return the stored code.
int WineProcess::Wait(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
      break;
    }
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return exitCode_;
}

std::string WineProcess::Out() const {
  Bytes bytes = ReadBytes(dir_ + "/out");
  return std::string(bytes.begin(), bytes.end());
}

std::string WineProcess::Err() const {
  Bytes bytes = ReadBytes(dir_ + "/err");
  return std::string(bytes.begin(), bytes.end());
}

long DifferentPixels(const Image& a, const Image& b, const std::vector<Rect>& skip) {
  // Differing sizes count as one more than all of a's pixels, 786433 for 1024x768, so even an
  // empty picture never passes as equal.
  if (a.width != b.width || a.height != b.height) return long(a.width) * a.height + 1;
  long count = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      bool skipped = false;
      for (const Rect& r : skip) skipped = skipped || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
      if (!skipped && a.at(x, y) != b.at(x, y)) ++count;
    }
  return count;
}
