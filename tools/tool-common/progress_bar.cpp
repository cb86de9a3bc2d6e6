// The line is rebuilt on each update but written only when it reads
// differently and the last one has stood for a while, so even a loop that
// updates per byte or per frame costs little.
#include "progress_bar.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr auto FIRST_DRAW = std::chrono::milliseconds(400);
constexpr auto REDRAW = std::chrono::milliseconds(200);
constexpr int WIDTH = 30;
// The time left is a guess from the rate so far, not worth showing sooner.
constexpr double JUDGED_AFTER_SECONDS = 1.0;
}  // namespace

ProgressBar::ProgressBar(const char* label, uint64_t total, bool enabled, const char* unit)
    : label_(label), unit_(unit ? unit : ""), total_(total), enabled_(enabled && isatty(STDERR_FILENO)),
      start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::SetTotal(uint64_t total) {
  std::lock_guard<std::mutex> lock(mutex_);
  total_ = total;
}

void ProgressBar::Update(uint64_t done) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!enabled_ || total_ == 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (drawnWidth_ == 0 ? now - start_ < FIRST_DRAW : now - lastDraw_ < REDRAW) return;
  const uint64_t total = std::max(total_, done);
  const int percent = static_cast<int>(done * 100 / total);
  const int filled = percent * WIDTH / 100;
  char text[160];
  int length = snprintf(text, sizeof text, "%-10s [%.*s%*s] %3d%%", label_.c_str(), filled,
                        "##############################", WIDTH - filled, "", percent);
  if (!unit_.empty() && length > 0 && length < static_cast<int>(sizeof text)) {
    length += snprintf(text + length, sizeof text - length, ", %llu/%llu %s", static_cast<unsigned long long>(done),
                       static_cast<unsigned long long>(total), unit_.c_str());
  }
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  if (done > 0 && elapsed >= JUDGED_AFTER_SECONDS && length > 0 && length < static_cast<int>(sizeof text)) {
    const long left = static_cast<long>(elapsed * static_cast<double>(total - done) / static_cast<double>(done) + 0.5);
    snprintf(text + length, sizeof text - length, ", %ld:%02ld left", left / 60, left % 60);
  }
  if (text == lastText_) return;
  lastText_ = text;
  lastDraw_ = now;
  // A shorter line than the last leaves none of the last behind it.
  const size_t width = lastText_.size();
  fprintf(stderr, "\r%s%*s", text, static_cast<int>(drawnWidth_ > width ? drawnWidth_ - width : 0), "");
  fflush(stderr);
  drawnWidth_ = std::max(drawnWidth_, width);
}

void ProgressBar::Finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (drawnWidth_ > 0) fprintf(stderr, "\r%*s\r", static_cast<int>(drawnWidth_), "");
  drawnWidth_ = 0;
  enabled_ = false;
}
