// Redraws only when the percentage changes, so even a fast loop costs little.
#include "progress_bar.h"

#include <cstdio>
#include <unistd.h>

namespace {
constexpr auto DELAY = std::chrono::milliseconds(400);
constexpr int WIDTH = 40;
}  // namespace

ProgressBar::ProgressBar(const char* label, uint64_t total, bool enabled)
    : label_(label), total_(total), enabled_(enabled && isatty(STDERR_FILENO)),
      start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Update(uint64_t done) {
  if (!enabled_ || total_ == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // The delay holds back the first draw only; once drawn_ is set, each new percentage shows at
  // once.
  if (!drawn_ && std::chrono::steady_clock::now() - start_ < DELAY) return;
  int percent = static_cast<int>(done * 100 / total_);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  drawn_ = true;
  int filled = percent * WIDTH / 100;
  // At 50 percent filled is 20: the precision cuts the marks to 20 and the padding adds 20 blanks,
  // so the closing bracket stays put.
  fprintf(stderr, "\r%-10s [%.*s%*s] %3d%%", label_.c_str(), filled, "########################################",
          WIDTH - filled, "", percent);
  fflush(stderr);
}

void ProgressBar::Finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  // With a label of up to ten characters the line takes 58 columns, which 60 blanks cover.
  if (drawn_) fprintf(stderr, "\r%*s\r", WIDTH + 20, "");
  // Lets the destructor call Finish again without printing.
  drawn_ = false;
  enabled_ = false;
}
