// Running the Windows build under Wine, on the test X server: a private
// prefix in the build folder, no Mono or Gecko prompts, every run bounded
// in time. Wine stands in for Windows here as an independent implementation
// of the services our platform layer provides on Linux.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "payload_fixture.h"
#include "tests/support/png_snapshot.h"
#include "tests/support/xwd_screenshot.h"

// Why Wine tests cannot run here (no test X server, no wine, no Windows
// build), or empty when they can. Sets up the environment Wine runs with.
std::string WineUnavailable();
// The Windows build's program `name` (e.g. "vorlix.exe").
std::string WindowsProgram(const std::string& name);
// The prefix's temporary folder, as a Linux path ("" when there is none yet).
std::string WineTempFolder();
// The test X server's display name.
std::string TestDisplay();

// Runs `program args` under Wine to its end (at most `seconds`).
RunResult RunWine(const std::string& program, const std::vector<std::string>& args = {}, int seconds = 60);

// One Windows program running under Wine while the test looks at the
// screen and types; killed if still running when dropped.
class WineProcess {
 public:
  WineProcess() = default;
  WineProcess(const WineProcess&) = delete;
  WineProcess& operator=(const WineProcess&) = delete;
  ~WineProcess();
  // Starts it with standard output and error kept in `dir`; false when it cannot.
  bool Start(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
             int limitSeconds = 60);
  // Waits up to `seconds` for the end: its exit code, or -1 when it still runs.
  int Wait(double seconds);
  std::string Out() const;
  std::string Err() const;

 private:
  pid_t pid_ = -1;
  int exitCode_ = -1;
  std::string dir_;
};

// Polls the root window every 100 ms for up to `seconds` until `done`
// accepts it; the last screenshot stays in `shot`. True when accepted.
template <typename Done>
bool WaitForScreen(double seconds, Image& shot, Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    if (CaptureRoot(TestDisplay(), shot) && done(shot)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// Pixels that differ between two images of one size (all of them when the
// sizes differ), outside the rectangles in `skip` (left, top, right, bottom).
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
long DifferentPixels(const Image& a, const Image& b, const std::vector<Rect>& skip = {});
