// Message order: what creation and destruction send before they return,
// the queue's retrieval order, the quit code, nested loops, and windows
// destroyed while their own handlers run.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "message_loop_end.h"
#include "recorder.h"
#include "screen/screen.h"

namespace vorlix::testing {
namespace {

class Messages : public WindowTest {
 protected:
  // As during start-up: a window closed while a loop pumps before the main
  // loop runs, so that loop takes the quit its destruction posts.
  void CloseWhileALoopTakesTheQuit() {
    HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    Handlers()[{w, WM_DESTROY}] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
      PostQuitMessage(1);
      return 0;
    };
    PostMessageA(w, WM_CLOSE, 0, 0);
    MSG msg;
    for (int i = 0; i < 5; ++i)
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_FALSE(IsWindow(w));
  }
};

TEST_F(Messages, CreationSendsItsMessagesBeforeItReturns) {
  int marker = 0;
  LPVOID seenParam = nullptr;
  NextHandlers()[WM_CREATE] = [&](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT {
    seenParam = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
    return 0;
  };
  HWND w = CreateWindowExA(0, "Recorder", "t", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr,
                           GetModuleHandleA(nullptr), &marker);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(seenParam, &marker);
  std::vector<UINT> expected{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW};
  EXPECT_EQ(Seen({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}, w), expected);
  // The size reaches WM_SIZE as the client area.
  for (const Received& r : Log()) {
    if (r.message == WM_SIZE) {
      EXPECT_EQ(r.lParam, MAKELPARAM(100, 80));
    }
  }
}

TEST_F(Messages, CreationFailsWhenCreateAnswersMinusOneOrTheClassIsUnknown) {
  NextHandlers()[WM_CREATE] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return -1; };
  EXPECT_EQ(Top(WS_POPUP, {0, 0, 10, 10}), nullptr);
  EXPECT_EQ(Seen({WM_DESTROY}).size(), 1u);
  EXPECT_EQ(Top(WS_POPUP, {0, 0, 10, 10}, "NoSuchClass"), nullptr);
  // A top-level window too big for a surface is refused, not allocated.
  EXPECT_EQ(Top(WS_POPUP, {0, 0, 16000, 16000}), nullptr);
  HWND fine = Top(WS_POPUP, {0, 0, 10, 10});
  EXPECT_FALSE(MoveWindow(fine, 0, 0, 100000, 100000, TRUE));
  RECT r;
  GetWindowRect(fine, &r);
  EXPECT_EQ(r.right, 10);
  HWND stale = reinterpret_cast<HWND>(uintptr_t(0x7777770));
  EXPECT_EQ(Child(stale, 0, {0, 0, 10, 10}), nullptr);
}

TEST_F(Messages, DestructionReachesTheWindowThenItsChildren) {
  HWND parent = Top(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
  HWND first = Child(parent, WS_VISIBLE, {0, 0, 50, 50});
  HWND inner = Child(first, WS_VISIBLE, {0, 0, 10, 10});
  HWND second = Child(parent, WS_VISIBLE, {60, 0, 100, 50});
  PostMessageA(inner, WM_USER, 0, 0);
  Log().clear();
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<HWND> order;
  for (const Received& r : Log())
    if (r.message == WM_DESTROY) order.push_back(r.window);
  EXPECT_EQ(order, (std::vector<HWND>{parent, first, inner, second}));
  for (HWND h : {parent, first, inner, second}) EXPECT_FALSE(IsWindow(h));
  // Messages for them are refused or dropped, never delivered.
  EXPECT_FALSE(PostMessageA(first, WM_USER, 0, 0));
  Log().clear();
  Drain();
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(SendMessageA(parent, WM_USER, 0, 0), 0);
  EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(Messages, PostedBeforePaintBeforeTimerAndQuitCarriesTheCode) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Drain();
  Log().clear();
  SetTimer(w, 7, 50, nullptr);
  InvalidateRect(w, nullptr, FALSE);
  PostMessageA(w, WM_USER + 1, 0, 0);
  PostMessageA(w, WM_USER + 2, 0, 0);
  uint64_t start = screen->now();
  MSG msg;
  std::vector<UINT> got;
  while (got.size() < 4 && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    got.push_back(msg.message);
    if (msg.message == WM_TIMER) {
      EXPECT_EQ(msg.wParam, 7u);
    }
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER}));
  EXPECT_EQ(screen->now() - start, 50u);
  KillTimer(w, 7);
  PostQuitMessage(5);
  PostMessageA(w, WM_USER + 3, 0, 0);
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_USER + 3));
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(Messages, PeekFiltersByWindowAndRangeAndCanLeaveMessages) {
  HWND a = Top(WS_POPUP, {0, 0, 10, 10});
  HWND b = Top(WS_POPUP, {0, 0, 10, 10});
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 2, 0, 0);
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, b, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
  EXPECT_TRUE(PeekMessageA(&msg, b, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&msg, b, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, b);
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, TimersRepeatReplaceAndStop) {
  HWND w = Top(WS_POPUP, {0, 0, 10, 10});
  EXPECT_NE(SetTimer(w, 1, 100, nullptr), 0u);
  EXPECT_NE(SetTimer(w, 1, 30, nullptr), 0u);  // the same id replaces
  std::vector<uint64_t> times;
  MSG msg;
  uint64_t start = screen->now();
  while (times.size() < 3 && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER) times.push_back(screen->now() - start);
  }
  EXPECT_EQ(times, (std::vector<uint64_t>{30, 60, 90}));
  EXPECT_TRUE(KillTimer(w, 1));
  EXPECT_FALSE(KillTimer(w, 1));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(Messages, AHandlerThatPumpsTheQueueAndDestroysTheWindowInside) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Drain();
  Handlers()[{w, WM_DESTROY}] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    PostQuitMessage(1);
    return 0;
  };
  int nestedSeen = 0;
  // WM_USER pumps as a transition does: peek, take, dispatch, with the
  // window closed from inside; the quit taken inside must reach the outer loop.
  Handlers()[{w, WM_USER}] = [&](HWND self, UINT, WPARAM, LPARAM) -> LRESULT {
    PostMessageA(self, WM_CLOSE, 0, 0);
    for (int i = 0; i < 20; ++i) {
      MSG inner;
      if (!PeekMessageA(&inner, nullptr, 0, 0, PM_NOREMOVE)) {
        Sleep(1);
        continue;
      }
      GetMessageA(&inner, nullptr, 0, 0);
      ++nestedSeen;
      TranslateMessage(&inner);
      DispatchMessageA(&inner);
    }
    // Calls on the stale handle fail quietly.
    EXPECT_EQ(GetWindowLongPtrA(self, GWLP_USERDATA), 0);
    EXPECT_EQ(GetDC(self), nullptr);
    return 0;
  };
  PostMessageA(w, WM_USER, 0, 0);
  MSG msg;
  int outer = 0;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ++outer;
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_GE(nestedSeen, 2);  // WM_CLOSE and the quit
  EXPECT_EQ(outer, 1);
}

TEST_F(Messages, AQuitTakenByALoopBeforeTheMainLoopStillEndsIt) {
  // The main loop must not wait for ever for the quit an earlier loop took.
  CloseWhileALoopTakesTheQuit();
  MSG msg;
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, 1u);
}

// After a show ends, a worker thread may still be finishing: while it runs
// it could post, so the loop waits; once it has ended nothing can come, and
// the loop must look again and return the quit taken before instead of
// waiting for ever. A watchdog wakes the wait after 20 s so that the
// failure is an answer, not a hang.
TEST_F(Messages, ALoopWaitingOnlyForAWorkerEndsWhenTheWorkerDoes) {
  CloseWhileALoopTakesTheQuit();
  MSG msg;
  HANDLE worker = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return 0;
      },
      nullptr, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false, rescued = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!returned.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
      rescued = true;
      WakeCurrentScreen();
    }
  });
  const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  returned.notify_all();
  watchdog.join();
  EXPECT_FALSE(got);
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_FALSE(rescued) << "the wait went on after the worker had ended";
  EXPECT_EQ(WaitForSingleObject(worker, 5000), WAIT_OBJECT_0);
  CloseHandle(worker);
}

TEST_F(Messages, DestroyedFromItsOwnHandlerMidDispatch) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND child = Child(w, WS_VISIBLE, {0, 0, 10, 10});
  Drain();
  Handlers()[{child, WM_KEYDOWN}] = [&](HWND self, UINT, WPARAM, LPARAM) -> LRESULT {
    DestroyWindow(w);  // the parent, and with it this very window
    EXPECT_FALSE(IsWindow(self));
    EXPECT_FALSE(DestroyWindow(self));
    SetWindowLongPtrA(self, GWLP_USERDATA, 1);
    InvalidateRect(self, nullptr, TRUE);
    return 0;
  };
  MSG msg{child, WM_KEYDOWN, VK_SPACE, 0, 0, {0, 0}};
  EXPECT_EQ(DispatchMessageA(&msg), 0);
  EXPECT_EQ(DispatchMessageA(&msg), 0);  // now stale: dropped
}

TEST_F(Messages, DestroyWindowInsideWmDestroyIsHarmless) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Handlers()[{w, WM_DESTROY}] = [](HWND self, UINT, WPARAM, LPARAM) -> LRESULT {
    EXPECT_TRUE(DestroyWindow(self));
    return 0;
  };
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_EQ(Seen({WM_DESTROY}).size(), 1u);
  EXPECT_EQ(Seen({WM_NCDESTROY}).size(), 1u);
}

TEST_F(Messages, MoveWindowSendsMoveAndSizeBeforeItReturns) {
  HWND w = Top(WS_POPUP, {0, 0, 100, 100});
  HWND c = Child(w, WS_VISIBLE, {0, 0, 10, 10});
  struct Case {
    RECT to;
    std::vector<UINT> expected;
  } cases[] = {
      {{5, 5, 15, 15}, {WM_MOVE}},
      {{5, 5, 25, 30}, {WM_SIZE}},
      {{0, 0, 30, 30}, {WM_MOVE, WM_SIZE}},
      {{0, 0, 30, 30}, {}},
  };
  for (const Case& k : cases) {
    Log().clear();
    MoveWindow(c, k.to.left, k.to.top, k.to.right - k.to.left, k.to.bottom - k.to.top, TRUE);
    EXPECT_EQ(Seen({WM_MOVE, WM_SIZE}, c), k.expected);
  }
  RECT r;
  GetClientRect(c, &r);
  EXPECT_EQ(r.right, 30);
}

TEST_F(Messages, FramedWindowRectIncludesTheFrame) {
  HWND w = Top(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VISIBLE, {10, 20, 310, 220});
  RECT window, client;
  GetWindowRect(w, &window);
  GetClientRect(w, &client);
  EXPECT_EQ(window.left, 10);
  EXPECT_EQ(window.right - window.left, 300);
  EXPECT_EQ(client.right, 300 - 2 * GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(client.bottom, 200 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
  POINT p{0, 0};
  ClientToScreen(w, &p);
  EXPECT_EQ(p.x, 10 + GetSystemMetrics(SM_CXFRAME));
}

TEST_F(Messages, UserDataHoldsAFullPointerAndStyleShowsScrollBars) {
  HWND w = Top(WS_POPUP | WS_VSCROLL | WS_HSCROLL, {0, 0, 100, 100});
  EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 0);
  int record = 0;
  SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&record));
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtrA(w, GWL_USERDATA)), &record);
  EXPECT_EQ(DWORD(GetWindowLongA(w, GWL_STYLE)) & (WS_VSCROLL | WS_HSCROLL), DWORD(WS_VSCROLL | WS_HSCROLL));
}

TEST_F(Messages, PostFromAnotherThreadWakesABlockedGetMessage) {
  HWND w = Top(WS_POPUP, {0, 0, 10, 10});
  struct Job {
    HWND window;
  } job{w};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        usleep(20000);
        PostMessageA(static_cast<Job*>(p)->window, WM_USER + 1, 0, 0);
        return 0;
      },
      &job, 0, nullptr);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_USER + 1));
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

// Where Win32 would wait for ever, the wait fails and the program goes on:
// what that means is the program's to decide (message_loop_end.h).
TEST_F(Messages, NothingLeftToWaitForFailsTheWait) {
  const auto expectFailure = [](const char* what) {
    SCOPED_TRACE(what);
    MSG msg{};
    SetLastError(0);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_POSSIBLE_DEADLOCK));
    SetLastError(0);
    EXPECT_FALSE(WaitMessage());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_POSSIBLE_DEADLOCK));
    EXPECT_EQ(MessageLoopExitCode(-1, msg), EXIT_NOTHING_CAN_HAPPEN);
  };
  expectFailure("nothing at all");
  // Input still to come changes nothing when no window could receive it,
  // as after a failed start-up.
  screen->schedule(60000, Key(InputEvent::Kind::keyDown, VK_ESCAPE));
  expectFailure("input for no window");
  // The queue goes on working.
  PostMessageA(nullptr, WM_USER + 2, 7, 0);
  MSG msg{};
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, UINT(WM_USER + 2));
  PostQuitMessage(5);
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(MessageLoopExitCode(FALSE, msg), 5);
}

}  // namespace
}  // namespace vorlix::testing

namespace vorlix::testing {
namespace {

TEST_F(Messages, ClassesAreRegisteredOncePerInstance) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  WNDCLASSA info{};
  ASSERT_TRUE(GetClassInfoA(self, "Recorder", &info));
  EXPECT_EQ(info.style, UINT(CS_DBLCLKS));
  EXPECT_EQ(info.lpfnWndProc, &RecordingProc);
  EXPECT_NE(info.hbrBackground, nullptr);
  EXPECT_STREQ(info.lpszClassName, "Recorder");
  WNDCLASSA again = info;
  EXPECT_EQ(RegisterClassA(&again), 0);  // already there
  HINSTANCE other = reinterpret_cast<HINSTANCE>(uintptr_t(0x5000));
  EXPECT_FALSE(GetClassInfoA(other, "Recorder", &info));
  char name[] = "Temporary";
  WNDCLASSA temporary{};
  temporary.lpfnWndProc = RecordingProc;
  temporary.hInstance = self;
  temporary.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  temporary.lpszClassName = name;
  EXPECT_NE(RegisterClassA(&temporary), 0);
  name[0] = 'X';  // the class keeps its own copy of the name
  EXPECT_TRUE(GetClassInfoA(self, "Temporary", &info));
  EXPECT_EQ(info.hCursor, LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_TRUE(UnregisterClassA("Temporary", self));
  EXPECT_FALSE(GetClassInfoA(self, "Temporary", &info));
}

}  // namespace
}  // namespace vorlix::testing
