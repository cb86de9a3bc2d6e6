// Kernel services: the module path, the temporary folder, threads and waits,
// the run-time lookup of SetLayout, the ANSI code page, and the processors
// the process may use.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <string>

#include "process/processors.h"
#include "screen/virtual/virtual_screen.h"
#include "windows.h"

namespace {

TEST(ModuleFileName, IsTheRunningExecutable) {
  char buffer[MAX_PATH * 4];
  DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::string(buffer).size(), length);
  EXPECT_EQ(buffer[0], '/');
  EXPECT_EQ(access(buffer, X_OK), 0) << buffer;
  EXPECT_NE(std::string(buffer).find("test_platform_user"), std::string::npos);
  EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), buffer, sizeof buffer), length);
}

TEST(ModuleFileName, ShortBufferIsTruncatedAndTerminated) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), 8u);
  EXPECT_EQ(buffer[7], '\0');
  EXPECT_EQ(std::string(buffer).size(), 7u);
}

TEST(TempPath, FollowsTmpdirAndEndsWithSeparator) {
  struct Case {
    const char* tmpdir;  // null: unset
    const char* expected;
  } cases[] = {{nullptr, "/tmp/"}, {"", "/tmp/"}, {"/var/scratch", "/var/scratch/"}, {"/var/scratch/", "/var/scratch/"}};
  const char* saved = std::getenv("TMPDIR");
  std::string keep = saved ? saved : "";
  for (const Case& c : cases) {
    if (c.tmpdir) setenv("TMPDIR", c.tmpdir, 1); else unsetenv("TMPDIR");
    char buffer[MAX_PATH];
    DWORD length = GetTempPathA(sizeof buffer, buffer);
    EXPECT_EQ(std::string(buffer), c.expected);
    EXPECT_EQ(length, std::string(c.expected).size());
    // Too small: the needed size (with the terminator) comes back.
    EXPECT_EQ(GetTempPathA(3, buffer), std::string(c.expected).size() + 1);
  }
  if (saved) setenv("TMPDIR", keep.c_str(), 1); else unsetenv("TMPDIR");
}

DWORD CountTo(LPVOID param) {
  auto* counter = static_cast<std::atomic<int>*>(param);
  for (int i = 0; i < 1000; ++i) counter->fetch_add(1);
  return 42;
}

TEST(Threads, RunJoinAndReportTheExitCode) {
  std::atomic<int> counter{0};
  HANDLE thread = CreateThread(nullptr, 0, CountTo, &counter, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(counter.load(), 1000);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(CloseHandle(thread));
  // The handle is gone: every further use fails instead of touching it.
  EXPECT_FALSE(CloseHandle(thread));
  EXPECT_EQ(WaitForSingleObject(thread, 0), DWORD(WAIT_FAILED));
}

DWORD WaitForFlag(LPVOID param) {
  auto* flag = static_cast<std::atomic<bool>*>(param);
  while (!flag->load()) usleep(1000);
  return 0;
}

TEST(Threads, TimedWaitTimesOutWhileTheThreadRuns) {
  std::atomic<bool> flag{false};
  HANDLE thread = CreateThread(nullptr, 0, WaitForFlag, &flag, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 5), DWORD(WAIT_TIMEOUT));
  flag = true;
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), DWORD(WAIT_OBJECT_0));
  EXPECT_TRUE(CloseHandle(thread));
}

// A screen whose wake takes its time, as a display server's may.
struct SlowToWakeScreen : vorlix::VirtualScreen {
  SlowToWakeScreen() : VirtualScreen(64, 48, 32) {}
  void wake() override {
    usleep(50000);
    woken.store(true);
    VirtualScreen::wake();
  }
  std::atomic<bool> woken{false};
};

DWORD ReturnAtOnce(LPVOID) { return 0; }

// A thread that ends wakes the screen, so that a loop waiting only because
// the thread could still post looks again. Whoever has waited for the
// thread may end the screen, or the program, at once: by then the thread
// must be done with it.
TEST(Threads, AThreadIsDoneWithTheScreenWhenItsWaitReturns) {
  auto owned = std::make_unique<SlowToWakeScreen>();
  SlowToWakeScreen& screen = *owned;
  vorlix::InstallScreen(std::move(owned));
  HANDLE thread = CreateThread(nullptr, 0, ReturnAtOnce, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), DWORD(WAIT_OBJECT_0));
  EXPECT_TRUE(screen.woken.load());
  EXPECT_TRUE(CloseHandle(thread));
  vorlix::InstallScreen(nullptr);  // the next use takes the screen the environment names
}

TEST(Libraries, Gdi32IsFoundButOnlyWithItsFunctions) {
  HMODULE gdi = LoadLibraryA("gdi32.dll");
  ASSERT_NE(gdi, nullptr);
  EXPECT_EQ(LoadLibraryA("GDI32.DLL"), gdi);
  using SetLayoutProc = DWORD (*)(HDC, DWORD);
  auto setLayout = reinterpret_cast<SetLayoutProc>(reinterpret_cast<void (*)()>(GetProcAddress(gdi, "SetLayout")));
  EXPECT_EQ(setLayout, &SetLayout);
  EXPECT_EQ(GetProcAddress(gdi, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetProcAddress(gdi, reinterpret_cast<LPCSTR>(uintptr_t(1))), nullptr);
  EXPECT_EQ(LoadLibraryA("user32x.dll"), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_TRUE(FreeLibrary(gdi));
}

std::u16string Widen(UINT codePage, const std::string& bytes, int count) {
  int needed = MultiByteToWideChar(codePage, 0, bytes.c_str(), count, nullptr, 0);
  std::vector<WCHAR> wide(size_t(needed > 0 ? needed : 0));
  int written = MultiByteToWideChar(codePage, 0, bytes.c_str(), count, wide.data(), needed);
  EXPECT_EQ(written, needed);
  std::u16string out;
  for (WCHAR w : wide) out.push_back(char16_t(w));
  return out;
}

TEST(CodePages, AnsiIsWindows1252) {
  struct Case {
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"music.mp3", u"music.mp3"},
      {"\x80", u"\u20AC"},            // euro sign
      {"caf\xE9", u"caf\u00E9"},      // Latin-1 range
      {"\x93quoted\x94", u"\u201Cquoted\u201D"},
      {"\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // the unassigned bytes pass through
  };
  for (const Case& c : cases) EXPECT_EQ(Widen(CP_ACP, c.bytes, int(c.bytes.size())), c.expected) << c.bytes;
  // -1 counts the terminator in and out.
  EXPECT_EQ(Widen(CP_ACP, "ab", -1), std::u16string(u"ab\0", 3));
}

TEST(CodePages, Utf8GivesUtf16UnitsAndShortBuffersFail) {
  EXPECT_EQ(Widen(CP_UTF8, "\xF0\x9F\x8E\xB5", 4), u"\U0001F3B5");  // a surrogate pair
  WCHAR small[2];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, small, 2), 0);
  EXPECT_EQ(GetLastError(), 122u);
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", 3, small, 2), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 3, small, 2), 0);
}

TEST(CodePages, BackToAnsiSubstitutesWhatHasNoByte) {
  const WCHAR wide[] = {L'a', 0x20AC, 0x4E00, 0};
  char out[8] = {};
  BOOL usedDefault = FALSE;
  int written = WideCharToMultiByte(CP_ACP, 0, wide, -1, out, sizeof out, nullptr, &usedDefault);
  EXPECT_EQ(written, 4);
  EXPECT_STREQ(out, "a\x80?");
  EXPECT_TRUE(usedDefault);
}

}  // namespace

namespace {

// Started under taskset or in a container limited to some CPUs, work is
// split for those, not for every core of the machine.
TEST(UsableProcessors, FollowTheAffinityMask) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  std::vector<int> allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &original)) allowed.push_back(cpu);
  EXPECT_EQ(ProcessUsableProcessors(), allowed.size());
  for (size_t count : {size_t{1}, size_t{2}}) {
    if (count > allowed.size()) break;
    cpu_set_t some;
    CPU_ZERO(&some);
    for (size_t i = 0; i < count; ++i) CPU_SET(allowed[i], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_EQ(ProcessUsableProcessors(), count);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}

}  // namespace
