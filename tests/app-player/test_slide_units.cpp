// The slideshow's parts in process: the message map's dispatch, the
// shuffled order and its degenerate sizes, an end of the show asked for
// while a go-to runs (and requests put off meanwhile), and the music
// player's silent failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/host_path.h"
#include "msg_map.h"
#include "music_player.h"
#include "screen/virtual/virtual_screen.h"
#include "show_fixture.h"
#include "slide_change.h"
#include "slide_goto.h"
#include "slide_random.h"
#include "slide_shuffle.h"
#include "slide_start.h"
#include "slide_window.h"

namespace {

LRESULT AnswerSeven(HWND, UINT, WPARAM, LPARAM) { return 7; }
LRESULT AnswerEight(HWND, UINT, WPARAM, LPARAM) { return 8; }

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND PlainWindow(const char* title) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "SlideUnitPlain";
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

// A message the map does not list reaches the default procedure of its
// kind (seen by WM_GETTEXT copying the title), or nothing for unknown kinds.
TEST(DispatchMsgMap, TheFirstEntryAnswersAndTheRestGoesToTheDefaultOfItsKind) {
  vorlix::UseVirtualScreen(64, 64, 32);
  HWND window = PlainWindow("title");
  ASSERT_NE(window, nullptr);
  const MsgMapEntry entries[] = {{WM_USER + 1, AnswerSeven}, {WM_USER + 1, AnswerEight}, {WM_USER + 2, AnswerEight}};
  struct Case {
    const char* what;
    int32_t count;
    int32_t kind;
    UINT message;
    LRESULT result;
    const char* text;  // what WM_GETTEXT left in the buffer
  } cases[] = {
      {"the first of two entries", 3, MSGMAP_DEFWINDOWPROC, WM_USER + 1, 7, ""},
      {"a later entry", 3, 0, WM_USER + 2, 8, ""},
      {"an empty map", 0, 0, WM_USER + 1, 0, ""},
      {"DefWindowProcA", 3, MSGMAP_DEFWINDOWPROC, WM_GETTEXT, 5, "title"},
      {"DefDlgProcA", 3, MSGMAP_DEFDLGPROC, WM_GETTEXT, 5, "title"},
      {"DefMDIChildProcA", 3, MSGMAP_DEFMDICHILDPROC, WM_GETTEXT, 5, "title"},
      {"no default procedure", 3, 4, WM_GETTEXT, 0, ""},
  };
  for (const Case& c : cases) {
    const MsgMap map{c.count, entries, c.kind};
    char text[16] = "";
    const LPARAM buffer = c.message == WM_GETTEXT ? reinterpret_cast<LPARAM>(text) : 0;
    EXPECT_EQ(DispatchMsgMap(&map, window, c.message, sizeof text, buffer), c.result) << c.what;
    EXPECT_STREQ(text, c.text) << c.what;
  }
  DestroyWindow(window);
}

std::vector<int32_t> Order(const SlideShow& show) {
  return show.order ? std::vector<int32_t>(show.order, show.order + show.entryCount) : std::vector<int32_t>{};
}

TEST(SlideShuffle, FollowsTheGeneratorAndMovesTheFirstDrawOffTheEntryOnScreen) {
  SlideSeedRand(1);
  SlideShow show{};
  show.flags = SHOW_SHUFFLE;
  show.entryCount = 5;
  show.orderPos = 3;
  SlideShuffle(&show);
  EXPECT_EQ(Order(show), (std::vector<int32_t>{3, 0, 1, 4, 2}));
  EXPECT_EQ(show.orderPos, 0);
  // The draws give 2, 4, 3, 1, 0 (entry 0 draws position 4: nothing to
  // move), which starts with the entry on screen: its first two places swap.
  show.current = 2;
  SlideShuffle(&show);
  EXPECT_EQ(Order(show), (std::vector<int32_t>{4, 2, 3, 1, 0}));
  // The next two values, 5705 and 28145, both draw position 1 of two: with
  // entry 1 on screen, entry 0 moves one on (wrapping to position 0), and
  // entry 1 takes position 1. Without the move the order would be 1, 0.
  show.current = 1;
  SlideSeedRand(1);
  for (int i = 0; i < 10; ++i) SlideRand();
  show.entryCount = 2;
  SlideShuffle(&show);
  EXPECT_EQ(Order(show), (std::vector<int32_t>{0, 1}));
  free(show.order);
}

// With five entries a draw moved one on and one moved back land apart: the
// rebuild after 3, 0, 1, 4, 2 draws position 4 for entry 0; with entry 4 on
// screen that draw moves on to position 0 (wrapping), and the rest draw 4,
// 3, 1 and 4 as before. Moved back it would land on position 3.
TEST(SlideShuffle, TheFirstDrawOfARebuildMovesOnPastTheEntryOnScreen) {
  SlideSeedRand(1);
  SlideShow show{};
  show.flags = SHOW_SHUFFLE;
  show.entryCount = 5;
  SlideShuffle(&show);
  ASSERT_EQ(Order(show), (std::vector<int32_t>{3, 0, 1, 4, 2}));
  show.current = 4;
  SlideShuffle(&show);
  EXPECT_EQ(Order(show), (std::vector<int32_t>{0, 4, 3, 1, 2}));
  free(show.order);
}

// Going back past the start enters a rebuilt order at its last place. Four
// entries: 3, 0, 2, 1 first; with entry 3 on screen the draws give 1, 0, 2,
// 3, whose last place swaps with the one before it. The draws are the same
// whichever place is entered, so the generator's sequence is unchanged.
TEST(SlideShuffle, ARebuildEnteredAtTheLastPlaceKeepsTheEntryOnScreenOutOfIt) {
  SlideSeedRand(1);
  SlideShow show{};
  show.flags = SHOW_SHUFFLE;
  show.entryCount = 4;
  SlideShuffle(&show);
  ASSERT_EQ(Order(show), (std::vector<int32_t>{3, 0, 2, 1}));
  show.current = 3;
  SlideShuffle(&show, 3);
  EXPECT_EQ(Order(show), (std::vector<int32_t>{1, 0, 3, 2}));
  EXPECT_EQ(show.orderPos, 0);
  SlideShow again{};
  again.flags = SHOW_SHUFFLE;
  again.entryCount = 4;
  SlideSeedRand(1);
  SlideShuffle(&again);
  again.current = 3;
  SlideShuffle(&again, 0);
  EXPECT_EQ(Order(again), (std::vector<int32_t>{1, 0, 2, 3})) << "entered at the first place nothing moves";
  free(show.order);
  free(again.order);
}

TEST(SlideShuffle, MakesNoOrderWithoutShufflingOrWithoutEntries) {
  struct Case {
    const char* what;
    uint32_t flags;
    int32_t count;
  } cases[] = {{"shuffling off", SHOW_LOOP, 5}, {"no entries", SHOW_SHUFFLE, 0}, {"a negative count", SHOW_SHUFFLE, -3}};
  for (const Case& c : cases) {
    SlideShow show{};
    show.flags = c.flags;
    show.entryCount = c.count;
    SlideShuffle(&show);
    EXPECT_EQ(show.order, nullptr) << c.what;
  }
  SlideShow one{};
  one.flags = SHOW_SHUFFLE;
  one.entryCount = 1;
  SlideShuffle(&one);
  EXPECT_EQ(Order(one), std::vector<int32_t>{0});
  free(one.order);
}

// A show of two pictures started in process from a payload file of its own,
// its window driven by the test.
class SlideInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    vorlix::UseVirtualScreen(320, 240, 32);
    ASSERT_TRUE(payload_.ok());
  }
  void TearDown() override { SlideStop(window_); }
  HWND Start() {
    SlideStarted started;
    EXPECT_EQ(SlideStart(payload_.Options(false), &started), SLIDE_START_OK);
    return window_ = started.window;
  }
  // The code of the quit message, or -1 when none is waiting.
  static int QuitCode() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      if (msg.message == WM_QUIT) return int(msg.wParam);
    return -1;
  }
  static ShowSpec TwoPictures() {
    ShowSpec spec;
    spec.pictures = NumberedPictures(2);
    for (ShowPicture& picture : spec.pictures) picture.caption.clear();
    spec.hint = true;  // as a show packed for people: no extension block
    return spec;
  }
  PayloadFile payload_{TwoPictures()};
  HWND window_ = nullptr;
};

// An end asked for inside a go-to (as a transition's message pump would
// deliver it) must not destroy the window, the view or the record under it.
TEST_F(SlideInProcess, AnEndDuringAGoToWaitsUntilTheGoToReturns) {
  HWND window = Start();
  ASSERT_NE(window, nullptr);
  SlideShow* show = SlideFromWindow(window);
  SlideChangeEnter(show, false);
  SendMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessageA(window, WM_CLOSE, 0, 0);
  SendMessageA(window, WM_SLIDE_GOTO, GOTO_LAST, 0);
  SendMessageA(window, WM_SLIDE_GOTO, GOTO_NEXT, 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(SlideFromWindow(window)->current, 0) << "requests are put off, not run inside the go-to";
  EXPECT_TRUE(SlideChangeLeave(window, show));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(QuitCode(), 1);
}

TEST_F(SlideInProcess, WithoutAGoToRunningTheEndComesAtOnce) {
  HWND window = Start();
  ASSERT_NE(window, nullptr);
  SendMessageA(window, WM_SLIDE_GOTO, GOTO_NEXT, 0);
  EXPECT_TRUE(IsWindow(window));
  SendMessageA(window, WM_SLIDE_GOTO, GOTO_NEXT, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(QuitCode(), 1);
}

TEST(MusicPlayer, FailsSilentlyAndPlaysOnlyWhatItRendered) {
  vorlix::UseVirtualScreen(64, 64, 32);
  MusicPlayerPlay(nullptr);
  MusicPlayerDelete(nullptr);
  EXPECT_EQ(MusicPlayerOpen(nullptr, L"/nowhere"), 0);
  ScratchDir dir;
  WriteBytes(dir / "tone.wav", ToneWav(0.2, 440));
  WriteBytes(dir / "noise.wav", Bytes(2000, 0x42));
  struct Case {
    std::string path;
    bool ready;
  } cases[] = {{dir / "tone.wav", true}, {dir / "noise.wav", false}, {dir / "missing.wav", false}};
  for (const Case& c : cases) {
    MusicPlayer* player = MusicPlayerNew();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(MusicPlayerOpen(player, vorlix::HostPathToWide(c.path).c_str()) == 0, c.ready) << c.path;
    EXPECT_EQ(player->ready != 0, c.ready) << c.path;
    MusicPlayerPlay(player);
    MusicPlayerDelete(player);
  }
}

}  // namespace
