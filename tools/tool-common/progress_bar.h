// A progress bar on standard error: "packing    [#####     ]  42%", with
// the count ("1234/5000 frames") when the work is counted in units, and the
// time left once it can be judged. It is drawn only when standard error is
// a terminal and the work has taken more than a moment, redrawn a few times
// a second at most, and cleared by Finish. Updates may come from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

class ProgressBar {
 public:
  // `unit`, when given, is what `done` and `total` count ("frames").
  ProgressBar(const char* label, uint64_t total, bool enabled, const char* unit = nullptr);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  // The total may be an estimate that improves as the work goes on.
  void SetTotal(uint64_t total);
  void Update(uint64_t done);
  void Finish();

 private:
  std::string label_;
  std::string unit_;
  uint64_t total_;
  bool enabled_;
  size_t drawnWidth_ = 0;  // of the line on screen; 0 when none
  std::string lastText_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
  std::mutex mutex_;
};
