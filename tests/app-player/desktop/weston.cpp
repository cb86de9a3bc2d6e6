// weston prints its log to stderr; it goes to a file in the runtime folder
// so that a failed start can be read there.
#include "weston.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "payload_fixture.h"

// Runs a weston compositor as a child process in a fresh runtime folder and ends it with its
// owner. The constructor works in a fixed order: find the program, make the folder, build
// arguments and environment, spawn, wait for the socket. Each failure stores a reason in why_ and
// returns with ready_ still false, so ready() has to be asked before environment() is used.
extern char** environ;

Weston::Weston(Kind kind, const std::string& xDisplay, int width, int height) {
  if (std::system("command -v weston >/dev/null 2>&1") != 0) {
    why_ = "weston is not installed";
    return;
  }
  char folder[] = "/tmp/vorlix-weston-XXXXXX";
  // mkdtemp writes the final name over the X's, so `folder` has to be a writable array.
  if (!mkdtemp(folder)) {
    why_ = "no runtime folder";
    return;
  }
  runtime_ = folder;
  socket_ = "wayland-vorlix";
  std::vector<std::string> args{"weston", "--socket=" + socket_, "--use-pixman", "--idle-time=0",
                                "--log=" + runtime_ + "/weston.log"};
  if (kind == Kind::nestedOnX) {
    args.insert(args.end(), {"--backend=x11-backend.so", "--width=" + std::to_string(width),
                             "--height=" + std::to_string(height)});
  } else {
    args.insert(args.end(), {"--backend=headless-backend.so", "--width=" + std::to_string(width),
                             "--height=" + std::to_string(height)});
  }
  // This list replaces the inherited environment: of the parent's variables just PATH is passed
  // on.
  std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime_, "DISPLAY=" + xDisplay, "HOME=" + runtime_,
                               "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
  // Both arrays point into the strings of `args` and `env`, so neither vector may change before
  // the spawn.
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid_, "weston", &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pid_ <= 0) {
    why_ = "weston did not start";
    return;
  }
  // It listens once its socket exists; the shell and the output follow at
  // once. Given up after ten seconds.
  const std::string socket = runtime_ + "/" + socket_;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  struct stat st;
  // Three things end the wait: the socket appears, time runs out, or weston exits early.
  while (std::chrono::steady_clock::now() < end && stat(socket.c_str(), &st) != 0 &&
         waitpid(pid_, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (stat(socket.c_str(), &st) != 0) {
    why_ = "weston did not listen (see " + runtime_ + "/weston.log)";
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ready_ = true;
}

Weston::~Weston() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    bool ended = false;
    // 200 tries of 10 ms give weston two seconds to end on SIGTERM before SIGKILL.
    for (int i = 0; i < 200 && !ended; ++i) {
      ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // runtime_ is empty when the constructor returned before making a folder.
  if (!runtime_.empty()) std::system(("rm -rf " + Quote(runtime_)).c_str());
}

std::string Weston::environment() const {
  return "XDG_RUNTIME_DIR=" + Quote(runtime_) + " WAYLAND_DISPLAY=" + Quote(socket_);
}
