// The polling loop of WaitForScreen (a template, so it lives in a header).
#pragma once

#include <chrono>
#include <thread>

#include "tests/support/xwd_screenshot.h"

template <typename Done>
bool WaitForScreen(double seconds, Image& shot, Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    if (CaptureRoot(TestDisplay(), shot) && done(shot)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}
