// Starts Xvfb with -displayfd (the server picks a free display and writes
// its number), then openbox, and waits until openbox has claimed the screen
// (_NET_SUPPORTING_WM_CHECK on the root window).
#include "private_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace vorlix::test {

namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

pid_t Spawn(std::vector<std::string> args, const posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Whether a window manager holds the root window's redirection: the
// server tells the union of every client's selection on the root.
bool RedirectionTaken(Display* d) {
  XWindowAttributes root;
  return XGetWindowAttributes(d, DefaultRootWindow(d), &root) && (root.all_event_masks & SubstructureRedirectMask);
}

// openbox names itself on the root window once it runs, and takes the
// root's redirection when it is ready to manage windows.
bool ManagerRuns(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  bool runs = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                 &after, &value) == Success &&
              items == 1 && RedirectionTaken(d);
  if (value) XFree(value);
  XCloseDisplay(d);
  return runs;
}

// Asks the process to end, and makes it after a second.
void End(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

PrivateDesktop::PrivateDesktop(const DesktopKind& kind) {
  if (!OnPath("Xvfb") || (kind.openbox && !OnPath("openbox"))) {
    why_ = "Xvfb or openbox is not installed";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp"};
  for (size_t i = 0; i < kind.screens.size(); ++i) {
    args.insert(args.end(), {"-screen", std::to_string(i), kind.screens[i]});
  }
  server_ = Spawn(args, &actions);
  close(fds[1]);
  std::string number;
  char c;
  // The server writes its display number once it listens; a server that
  // never does is given up after ten seconds.
  pollfd ready{fds[0], POLLIN, 0};
  while (server_ > 0 && poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(fds[0]);
  if (number.empty()) {
    why_ = "Xvfb did not start";
    return;
  }
  std::string display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);
  if (!kind.openbox) {
    posix_spawn_file_actions_destroy(&actions);
    display_ = display;
    return;
  }
  manager_ = Spawn({"openbox", "--sm-disable"}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end && !ManagerRuns(display))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!ManagerRuns(display)) {
    why_ = "openbox did not take the screen";
    return;
  }
  display_ = display;
}

PrivateDesktop::~PrivateDesktop() {
  End(manager_);
  End(server_);
}

}  // namespace vorlix::test
