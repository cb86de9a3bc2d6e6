// The progress bar on standard error: frames done of frames expected and
// the time left, redrawn a few times a second, drawn only on a terminal.
// The expected total is an estimate until the show ends (the length of a
// picture change is learnt from the changes seen so far).
#pragma once

#include <chrono>
#include <cstdint>

class RenderProgress {
 public:
  explicit RenderProgress(bool enabled);
  ~RenderProgress();
  void SetTotal(uint64_t frames) { total_ = frames; }
  void Update(uint64_t done);
  void Finish();

 private:
  bool enabled_;
  bool drawn_ = false;
  uint64_t total_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
};
