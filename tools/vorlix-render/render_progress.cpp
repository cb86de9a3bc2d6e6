/*
 * Each redraw overwrites the last one in place, with the time left extrapolated from the average
 * pace since construction. Finish blanks the line and turns drawing off for good, so the
 * destructor's own call after it prints nothing.
 */
#include "render_progress.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr auto kRedraw = std::chrono::milliseconds(200);
constexpr int kWidth = 30;
}  // namespace

RenderProgress::RenderProgress(bool enabled)
    : enabled_(enabled && isatty(STDERR_FILENO)), start_(std::chrono::steady_clock::now()) {}

RenderProgress::~RenderProgress() { Finish(); }

void RenderProgress::Update(uint64_t done) {
  if (!enabled_ || total_ == 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && now - lastDraw_ < kRedraw) return;
  lastDraw_ = now;
  drawn_ = true;
  // `done` can pass an estimated total; the larger of the two keeps the bar within its width and
  // `total - done` from wrapping.
  const uint64_t total = std::max(total_, done);
  const int filled = int(done * kWidth / total);
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  // 300 of 900 frames after 10 s: 10 * 600 / 300 gives 20, shown as 0:20.
  const long left = done == 0 || elapsed < 1.0 ? -1 : long(elapsed * double(total - done) / double(done) + 0.5);
  char eta[32] = "--:--";
  if (left >= 0) snprintf(eta, sizeof eta, "%ld:%02ld", left / 60, left % 60);
  fprintf(stderr, "\rrendering [%.*s%*s] %llu/%llu frames, %s left ", filled, "##############################",
          kWidth - filled, "", static_cast<unsigned long long>(done), static_cast<unsigned long long>(total), eta);
  fflush(stderr);
}

void RenderProgress::Finish() {
  if (drawn_) fprintf(stderr, "\r%*s\r", kWidth + 60, "");
  drawn_ = false;
  enabled_ = false;
}
