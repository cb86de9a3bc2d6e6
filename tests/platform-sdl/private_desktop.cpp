// Starts Xvfb with -displayfd (the server picks a free display and writes
// its number), then openbox, and waits until openbox has claimed the screen
// and answers from its event loop.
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

// openbox names itself on the root window and takes the root's redirection
// early in its start, before it has entered its event loop.
bool ScreenTaken(Display* d) {
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  bool taken = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                  &after, &value) == Success &&
               items == 1 && RedirectionTaken(d);
  if (value) XFree(value);
  return taken;
}

// Asks the window manager for the frame it would give `window`; it answers
// by setting _NET_FRAME_EXTENTS on the window, from its event loop only.
void AskForFrame(Display* d, Window window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  e.xclient.format = 32;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
}

bool FrameAnswered(Display* d, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  bool answered = XGetWindowProperty(d, window, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                                     XA_CARDINAL, &type, &format, &items, &after, &value) == Success &&
                  items == 4;
  if (value) XFree(value);
  return answered;
}

// Whether openbox manages windows: it has taken the screen and answers a
// request of its event loop. A request that reaches openbox while it is
// still starting can lie read but unhandled while it waits for the next one
// (a window mapped then is never managed), so the question is asked again
// until it is answered, and each asking wakes it to handle what waits.
// False once `seconds` pass, or when `manager` has ended (`ended` says so:
// it has been waited for).
bool ManagerManages(const std::string& display, pid_t manager, int seconds, bool& ended) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  Display* d = nullptr;
  Window probe = 0;
  bool manages = false;
  ended = false;
  while (!manages && std::chrono::steady_clock::now() < end && !(ended = waitpid(manager, nullptr, WNOHANG) == manager)) {
    if (!d) d = XOpenDisplay(display.c_str());
    if (d && ScreenTaken(d)) {
      if (!probe) probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
      manages = FrameAnswered(d, probe);
      if (!manages) AskForFrame(d, probe);
    }
    if (!manages) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (d) XCloseDisplay(d);
  return manages;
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
  // Under load a just-started Xvfb may refuse openbox's connection, and
  // openbox then ends at once: it is started again, a few times.
  bool manages = false, ended = true;
  for (int attempt = 0; attempt < 3 && !manages && ended; ++attempt) {
    manager_ = Spawn({"openbox", "--sm-disable"}, &actions);
    if (manager_ <= 0) break;
    manages = ManagerManages(display, manager_, 30, ended);
    if (ended) manager_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (!manages) {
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
