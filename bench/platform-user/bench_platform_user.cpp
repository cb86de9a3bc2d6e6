// The message queue's speed, each figure beside a baseline in the same run:
// posted messages dispatched per second (baseline: a locked deque and an
// indirect call, the least a thread-safe queue can do); the wake-up of a
// GetMessageA blocked on a due timer and on a post from another thread
// (baseline: a condition variable handing over between two threads); and
// the CPU a waiting program burns (baseline: the same wait on a condition
// variable), which should be none.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "internal/user_bridge.h"
#include "screen/virtual/virtual_screen.h"
#include "windows.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 1000;

volatile long g_sink = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER) {
    g_sink = g_sink + long(wParam);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BenchWindow";
    RegisterClassA(&wc);
    registered = true;
  }
  vorlix::ResetWindowManager();
  vorlix::UseVirtualScreen(320, 240, 32);
  return CreateWindowExA(0, "BenchWindow", "bench", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_PostedMessagesDispatched(benchmark::State& state) {
  HWND window = MakeWindow();
  MSG msg;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) PostMessageA(window, WM_USER, WPARAM(i), 0);
    for (int i = 0; i < kBatch; ++i) {
      GetMessageA(&msg, nullptr, 0, 0);
      DispatchMessageA(&msg);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  vorlix::ResetWindowManager();
}
BENCHMARK(BM_PostedMessagesDispatched);

void BM_BaselineLockedDequeAndCall(benchmark::State& state) {
  std::mutex mutex;
  std::deque<MSG> queue;
  WNDPROC procedure = CountingProc;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      std::lock_guard<std::mutex> lock(mutex);
      queue.push_back(MSG{nullptr, WM_USER, WPARAM(i), 0, 0, {0, 0}});
    }
    for (int i = 0; i < kBatch; ++i) {
      MSG m;
      {
        std::lock_guard<std::mutex> lock(mutex);
        m = queue.front();
        queue.pop_front();
      }
      benchmark::DoNotOptimize(procedure);
      procedure(m.hwnd, m.message, m.wParam, m.lParam);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BaselineLockedDequeAndCall);

// On the virtual screen a due timer needs no real waiting: the clock jumps.
void BM_WakeOnDueTimer(benchmark::State& state) {
  HWND window = MakeWindow();
  SetTimer(window, 1, 10, nullptr);
  MSG msg;
  for (auto _ : state) {
    GetMessageA(&msg, nullptr, 0, 0);
    benchmark::DoNotOptimize(msg.message);
  }
  vorlix::ResetWindowManager();
}
BENCHMARK(BM_WakeOnDueTimer);

// A blocked GetMessageA woken by a post from another thread: the time from
// the post to GetMessageA returning.
void BM_WakeOnPostFromAnotherThread(benchmark::State& state) {
  HWND window = MakeWindow();
  struct Shared {
    HWND window;
    std::atomic<int> requests{0};
    std::atomic<bool> stop{false};
    std::atomic<long long> postedAt{0};
  } shared;
  shared.window = window;
  HANDLE poster = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* s = static_cast<Shared*>(p);
        int served = 0;
        while (!s->stop) {
          if (s->requests.load() == served) {
            std::this_thread::yield();
            continue;
          }
          ++served;
          std::this_thread::sleep_for(std::chrono::microseconds(200));  // let the other side block
          s->postedAt = Clock::now().time_since_epoch().count();
          PostMessageA(s->window, WM_USER, 1, 0);
        }
        return 0;
      },
      &shared, 0, nullptr);
  MSG msg;
  for (auto _ : state) {
    shared.requests.fetch_add(1);
    GetMessageA(&msg, nullptr, 0, 0);
    long long woke = Clock::now().time_since_epoch().count();
    state.SetIterationTime(double(woke - shared.postedAt.load()) * 1e-9);
  }
  shared.stop = true;
  WaitForSingleObject(poster, INFINITE);
  CloseHandle(poster);
  vorlix::ResetWindowManager();
}
BENCHMARK(BM_WakeOnPostFromAnotherThread)->UseManualTime();

void BM_BaselineConditionVariableWake(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable ready;
  bool posted = false, stop = false;
  int requests = 0;
  long long postedAt = 0;
  std::thread poster([&] {
    int served = 0;
    std::unique_lock<std::mutex> lock(mutex);
    while (!stop) {
      if (requests == served) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
        continue;
      }
      ++served;
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      lock.lock();
      postedAt = Clock::now().time_since_epoch().count();
      posted = true;
      ready.notify_one();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(mutex);
    ++requests;
    ready.wait(lock, [&] { return posted; });
    posted = false;
    long long woke = Clock::now().time_since_epoch().count();
    state.SetIterationTime(double(woke - postedAt) * 1e-9);
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  poster.join();
}
BENCHMARK(BM_BaselineConditionVariableWake)->UseManualTime();

// A program blocked in GetMessageA for 50 ms of real time (a worker posts
// at the end): CPU seconds spent per second of waiting.
void BM_CpuWhileWaiting(benchmark::State& state) {
  HWND window = MakeWindow();
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    HANDLE poster = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          usleep(50000);
          PostMessageA(static_cast<HWND>(p), WM_USER, 1, 0);
          return 0;
        },
        window, 0, nullptr);
    double cpu0 = CpuSeconds();
    auto t0 = Clock::now();
    MSG msg;
    GetMessageA(&msg, nullptr, 0, 0);
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
    cpu += CpuSeconds() - cpu0;
    WaitForSingleObject(poster, INFINITE);
    CloseHandle(poster);
  }
  state.counters["cpu_per_wait_second"] = cpu / wall;
  vorlix::ResetWindowManager();
}
BENCHMARK(BM_CpuWhileWaiting)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BaselineCpuWhileWaitingOnConditionVariable(benchmark::State& state) {
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable ready;
    bool posted = false;
    std::thread poster([&] {
      usleep(50000);
      std::lock_guard<std::mutex> lock(mutex);
      posted = true;
      ready.notify_one();
    });
    double cpu0 = CpuSeconds();
    auto t0 = Clock::now();
    {
      std::unique_lock<std::mutex> lock(mutex);
      ready.wait(lock, [&] { return posted; });
    }
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
    cpu += CpuSeconds() - cpu0;
    poster.join();
  }
  state.counters["cpu_per_wait_second"] = cpu / wall;
}
BENCHMARK(BM_BaselineCpuWhileWaitingOnConditionVariable)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
