// A Wayland desktop for the player's tests: Debian's weston, nested on the
// test X server (its x11 back end, software rendering, a seat from the X
// server's keyboard and pointer) or headless (no seat at all). It runs in
// a runtime folder of its own and is ended by its process id.
#pragma once

#include <sys/types.h>

#include <string>

class Weston {
 public:
  enum class Kind { nestedOnX, headless };
  // `xDisplay` is the X server a nested one shows its output on, as one
  // window of width x height at the top-left corner.
  Weston(Kind kind, const std::string& xDisplay, int width, int height);
  ~Weston();
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  // True once the compositor listens; else why() says what went wrong.
  bool ready() const { return ready_; }
  const std::string& why() const { return why_; }
  // What a client needs in its environment, as shell assignments.
  std::string environment() const;
  // The compositor's socket, for a client that reaches it by its path.
  std::string socketPath() const { return runtime_ + "/" + socket_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
  std::string runtime_, socket_, why_;
};
