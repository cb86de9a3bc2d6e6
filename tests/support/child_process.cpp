// fork and exec rather than system(), so that the child's own resource use
// comes back with its status (wait4), and a background child can be given a
// process group to be ended by.
#include "tests/support/child_process.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

ChildProcess::ChildProcess(const std::string& command) : ChildProcess(command, true) {}

ChildProcess::ChildProcess(const std::string& command, bool ownGroup) {
  const std::string full =
      command + " >" + Quote(capture_ / "out") + " 2>" + Quote(capture_ / "err") + " </dev/null";
  pid_ = fork();
  if (pid_ == 0) {
    if (ownGroup) setpgid(0, 0);
    execl("/bin/sh", "sh", "-c", full.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Set on both sides, so that the group exists whichever runs first.
  if (pid_ > 0 && ownGroup) setpgid(pid_, pid_);
  if (pid_ < 0) done_ = true;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !done_) {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void ChildProcess::Reap(int status, long peakKilobytes) {
  done_ = true;
  result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result_.peakKilobytes = peakKilobytes;
  result_.out = ReadText(capture_ / "out");
  result_.err = ReadText(capture_ / "err");
}

bool ChildProcess::Wait(double seconds) {
  if (done_) return true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    rusage usage{};
    if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
      Reap(status, usage.ru_maxrss);
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

RunResult RunCommand(const std::string& command) {
  ChildProcess child(command, false);
  if (child.pid_ > 0) {
    int status = 0;
    rusage usage{};
    if (wait4(child.pid_, &status, 0, &usage) == child.pid_) child.Reap(status, usage.ru_maxrss);
  }
  return child.result_;
}
