// Times two pieces of work side by side in every iteration, so that a busy
// machine slows both alike and their ratio holds.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

struct PairedClock {
  double first = 0, second = 0;  // seconds spent in each

  template <class Work>
  static double Time(Work&& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Reports both rates in megapixels a second and their ratio (first's time
  // over second's); the benchmark's own time is the sum of both.
  void Report(benchmark::State& state, double megapixels, const char* firstName, const char* secondName) const {
    double n = static_cast<double>(state.iterations());
    state.counters[firstName] = megapixels * n / first;
    state.counters[secondName] = megapixels * n / second;
    state.counters["time_ratio"] = first / second;
  }
};
