// A desktop of the test's own: an Xvfb on a free display with the openbox
// window manager on it, for the cases a bare X server cannot show (frames
// drawn by a window manager). Both processes are ended by their ids.
#pragma once

#include <string>
#include <sys/types.h>

namespace vorlix::test {

class PrivateDesktop {
 public:
  PrivateDesktop();
  ~PrivateDesktop();
  PrivateDesktop(const PrivateDesktop&) = delete;
  PrivateDesktop& operator=(const PrivateDesktop&) = delete;

  // The display (":N") once the window manager runs, else empty with why().
  const std::string& display() const { return display_; }
  const std::string& why() const { return why_; }

 private:
  pid_t server_ = -1, manager_ = -1;
  std::string display_, why_;
};

}  // namespace vorlix::test
