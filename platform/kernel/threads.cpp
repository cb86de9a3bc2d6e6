// Threads and waits. A thread handle is a shared record: the thread holds it
// while it runs and the handle holds it until CloseHandle, so either may end
// first. Handles are kept in a table and checked on every use, so a closed
// or invented handle fails instead of touching freed memory.
// Where the place has no threads (a WebAssembly page opened from a file),
// CreateThread runs the start routine to its end before it returns, so a
// caller's join or wait finds the work done.
#include "kernel/threads.h"

#include "kernel/handles.h"
#include "screen/screen.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "place_facts.h"
#include "windows.h"

namespace {

constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kStillActive = 259;
constexpr DWORD kCreateSuspended = 0x4;

struct ThreadRecord {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  DWORD exitCode = kStillActive;
};

std::atomic<int> g_running{0};
std::mutex g_tableMutex;
std::unordered_map<HANDLE, std::shared_ptr<ThreadRecord>> g_handles;

std::shared_ptr<ThreadRecord> Find(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  auto it = g_handles.find(handle);
  return it == g_handles.end() ? nullptr : it->second;
}

}  // namespace

namespace vorlix {
int RunningThreadCount() { return g_running.load(); }
}  // namespace vorlix

bool PlaceHasThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return false;
#else
  return true;
#endif
}

namespace {

HANDLE RegisterThread(const std::shared_ptr<ThreadRecord>& record, DWORD* threadId) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  HANDLE handle = vorlix::NewKernelHandle();
  if (threadId) *threadId = DWORD(reinterpret_cast<uintptr_t>(handle) >> 2);
  g_handles.emplace(handle, record);
  return handle;
}

// No thread to start: the work is done here and now.
HANDLE RunInPlace(LPTHREAD_START_ROUTINE start, LPVOID param, DWORD* threadId) {
  auto record = std::make_shared<ThreadRecord>();
  record->exitCode = start(param);
  record->done = true;
  return RegisterThread(record, threadId);
}

}  // namespace

HANDLE CreateThread(void*, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    DWORD* threadId) {
  // Suspended start is not offered: nothing here resumes threads.
  if (!start || (flags & kCreateSuspended)) return nullptr;
  if (!PlaceHasThreads()) return RunInPlace(start, param, threadId);
  auto record = std::make_shared<ThreadRecord>();
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (stackSize) pthread_attr_setstacksize(&attributes, stackSize < 65536 ? 65536 : stackSize);
  struct Launch {
    std::shared_ptr<ThreadRecord> record;
    LPTHREAD_START_ROUTINE start;
    LPVOID param;
  };
  auto* launch = new Launch{record, start, param};
  g_running.fetch_add(1);
  pthread_t thread;
  int failed = pthread_create(
      &thread, &attributes,
      [](void* raw) -> void* {
        std::unique_ptr<Launch> own(static_cast<Launch*>(raw));
        DWORD code = own->start(own->param);
        g_running.fetch_sub(1);
        // A message loop may be waiting only because this thread could still
        // post to it: it must look again now that nothing can. This comes
        // before the thread counts as finished: whoever waits for it may end
        // the screen, or the program, as soon as it does.
        vorlix::WakeCurrentScreen();
        {
          std::lock_guard<std::mutex> lock(own->record->mutex);
          own->record->done = true;
          own->record->exitCode = code;
        }
        own->record->finished.notify_all();
        return nullptr;
      },
      launch);
  pthread_attr_destroy(&attributes);
  if (failed) {
    g_running.fetch_sub(1);
    delete launch;
    return nullptr;
  }
  pthread_detach(thread);
  return RegisterThread(record, threadId);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  std::shared_ptr<ThreadRecord> record = Find(handle);
  if (!record) {
    SetLastError(kErrorInvalidHandle);
    return WAIT_FAILED;
  }
  std::unique_lock<std::mutex> lock(record->mutex);
  if (milliseconds == INFINITE) {
    record->finished.wait(lock, [&] { return record->done; });
    return WAIT_OBJECT_0;
  }
  bool done = record->finished.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return record->done; });
  return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
  std::shared_ptr<ThreadRecord> record = Find(handle);
  if (!record || !exitCode) {
    SetLastError(kErrorInvalidHandle);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(record->mutex);
  *exitCode = record->exitCode;
  return TRUE;
}

namespace vorlix {

HandleClose CloseThreadHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  return g_handles.erase(handle) == 0 ? HandleClose::notMine : HandleClose::closed;
}

}  // namespace vorlix

#ifdef __EMSCRIPTEN__
DWORD GetCurrentThreadId() { return DWORD(reinterpret_cast<uintptr_t>(pthread_self())); }
#else
DWORD GetCurrentThreadId() { return DWORD(syscall(SYS_gettid)); }
#endif

DWORD GetCurrentProcessId() { return DWORD(getpid()); }
