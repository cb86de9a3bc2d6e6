// A progress bar on standard error, drawn only when that is a terminal and
// the work has taken more than a moment; thread-safe updates.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

class ProgressBar {
 public:
  ProgressBar(const char* label, uint64_t total, bool enabled);
  ~ProgressBar();
  void Update(uint64_t done);
  void Finish();

 private:
  std::string label_;
  uint64_t total_;
  bool enabled_;
  bool drawn_ = false;
  int lastPercent_ = -1;
  std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
};
