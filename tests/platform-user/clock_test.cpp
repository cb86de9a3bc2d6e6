// The virtual clock: Sleep and waiting move it, nothing else does; a wait
// jumps to the earlier of the next timer and the next scheduled event; the
// tick count wraps at 2^32 as Win32's does.
#include "recorder.h"
#include "tests/support/scratch_dir.h"

namespace vorlix::testing {
namespace {

class Clock : public WindowTest {};

TEST_F(Clock, SleepMovesTimeAtOnceAndOnlyBySoMuch) {
  DWORD start = GetTickCount();
  EXPECT_EQ(GetTickCount(), start);  // no real time leaks in
  Sleep(5000);
  EXPECT_EQ(GetTickCount() - start, 5000u);
  Sleep(0);
  EXPECT_EQ(GetTickCount() - start, 5000u);
}

TEST_F(Clock, TickCountWrapsAtTwoToTheThirtyTwo) {
  Sleep(0xFFFFFFFFu);
  Sleep(11);
  EXPECT_EQ(GetTickCount(), 10u);
  EXPECT_EQ(screen->now(), 0x10000000Au);
}

TEST_F(Clock, AWaitJumpsToWhicheverComesFirst) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Drain();
  struct Case {
    uint64_t keyAt;  // after now
    UINT timer;
    UINT first;
    uint64_t elapsed;
  } cases[] = {{300, 1000, WM_KEYDOWN, 300}, {3000, 1000, WM_TIMER, 1000}, {500, 500, WM_KEYDOWN, 500}};
  for (const Case& c : cases) {
    uint64_t start = screen->now();
    screen->schedule(start + c.keyAt, Key(InputEvent::Kind::keyDown, VK_SPACE));
    SetTimer(w, 9, c.timer, nullptr);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, c.first);
    EXPECT_EQ(screen->now() - start, c.elapsed);
    EXPECT_EQ(msg.time, DWORD(start + c.elapsed));
    KillTimer(w, 9);
    // The key that came second is still to come.
    while (msg.message != WM_KEYDOWN) ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  }
}

TEST_F(Clock, InputDueDuringASleepWaitsForTheNextLook) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Drain();
  uint64_t start = screen->now();
  screen->schedule(start + 10, Key(InputEvent::Kind::keyDown, VK_ESCAPE));
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  Sleep(15);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_KEYDOWN));
  EXPECT_EQ(msg.hwnd, w);
  EXPECT_EQ(msg.time, DWORD(start + 10));
}

TEST_F(Clock, SnapshotsAreTakenAtTheirTime) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Drain();
  ScratchDir folder;
  const std::string path = folder / "clock_snapshot.png";
  screen->scheduleSnapshot(screen->now() + 40, path);
  Sleep(39);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  Sleep(1);
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
  DestroyWindow(w);
}

// A snapshot taken on the way to a timer does not put the timer off.
TEST_F(Clock, ASnapshotDuringAWaitLeavesTheTimerOnTime) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Drain();
  ScratchDir folder;
  const std::string path = folder / "clock_wait_snapshot.png";
  uint64_t start = screen->now();
  screen->scheduleSnapshot(start + 100, path);
  SetTimer(w, 9, 500, nullptr);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_TIMER));
  EXPECT_EQ(screen->now() - start, 500u);
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
  KillTimer(w, 9);
  DestroyWindow(w);
}

// The clock observer hears of every forward step, in an unbroken chain, and
// sees the screen as it stands over each step.
TEST_F(Clock, TheObserverSeesEachStepAndTheScreenDuringIt) {
  HWND w = Top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Drain();
  struct Step {
    uint64_t from, to;
    uint32_t pixel;
  };
  std::vector<Step> steps;
  screen->observeClock([&](uint64_t from, uint64_t to) { steps.push_back({from, to, screen->capture().at(10, 10)}); });
  auto fill = [&](COLORREF colour) {
    HDC dc = GetDC(w);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(w, dc);
  };
  const uint64_t start = screen->now();
  fill(RGB(255, 0, 0));
  Sleep(30);
  fill(RGB(0, 255, 0));
  ScratchDir folder;
  screen->scheduleSnapshot(start + 50, folder / "clock_observer.png");
  SetTimer(w, 9, 40, nullptr);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_TIMER));
  KillTimer(w, 9);
  screen->observeClock(nullptr);
  Sleep(5);
  ASSERT_EQ(steps.size(), 3u);  // the sleep; the wait, broken at the snapshot
  const Step expected[] = {{start, start + 30, 0xFF0000}, {start + 30, start + 50, 0x00FF00},
                           {start + 50, start + 70, 0x00FF00}};
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].from, expected[i].from) << i;
    EXPECT_EQ(steps[i].to, expected[i].to) << i;
    EXPECT_EQ(steps[i].pixel, expected[i].pixel) << i;
  }
  DestroyWindow(w);
}

}  // namespace
}  // namespace vorlix::testing
