// Child processes of the tests, the one way they run a program: a shell
// command line (/bin/sh -c) with its input from /dev/null and its output and
// errors captured, run to its end (RunCommand) or in the background
// (ChildProcess), its exit code, output and peak memory read back.
#pragma once

#include <string>
#include <sys/types.h>

#include "tests/support/scratch_dir.h"

struct RunResult {
  int exitCode = -1;  // -1: ended by a signal, or never started
  std::string out;
  std::string err;
  long peakKilobytes = 0;  // the child's peak resident memory (ru_maxrss)
};

// `text` in single quotes, for a shell command line.
std::string Quote(const std::string& text);

// A command running in the background, in a process group of its own: the
// owner ends the whole group by its id if the command outlives it.
class ChildProcess {
 public:
  explicit ChildProcess(const std::string& command);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Waits up to `seconds` for the end; true once the command has ended, and
  // result() then holds what it gave.
  bool Wait(double seconds);
  const RunResult& result() const { return result_; }

 private:
  friend RunResult RunCommand(const std::string& command);
  ChildProcess(const std::string& command, bool ownGroup);
  void Reap(int status, long peakKilobytes);

  ScratchDir capture_;
  pid_t pid_ = -1;
  bool done_ = false;
  RunResult result_;
};

// Runs `command` to its end, in the test's own process group.
RunResult RunCommand(const std::string& command);
