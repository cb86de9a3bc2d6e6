// A desktop of the test's own: an Xvfb on a free display, with the openbox
// window manager on it for the cases a bare X server cannot show (frames
// drawn by a window manager), or bare with screens of the test's choosing.
// Both processes are ended by their ids.
#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

namespace vorlix::test {

struct DesktopKind {
  bool openbox = true;
  std::vector<std::string> screens{"800x600x24"};  // Xvfb's -screen sizes, one per X screen
};

class PrivateDesktop {
 public:
  explicit PrivateDesktop(const DesktopKind& kind = DesktopKind{});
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
