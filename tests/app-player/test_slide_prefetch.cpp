// The next picture prepared ahead: whatever the requests, a show shows the
// same entries, captions and frames with preparation as without, and the
// prepared pictures are really taken when going forward.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/device_bitmap.h"
#include "payload_fixture.h"
#include "screen/virtual/virtual_screen.h"
#include "show_fixture.h"
#include "slide_goto.h"
#include "slide_prefetch.h"
#include "slide_random.h"
#include "slide_start.h"
#include "slide_window.h"
#include "view/cbmp.h"

namespace {

// One change as it stood on screen. The two runs never exist at once, so what is kept is a copied
// caption and a hash of the pixels, which can still be compared after the show has stopped.
struct Seen {
  int32_t current;
  std::string caption;
  uint64_t frameHash;
  bool operator==(const Seen&) const = default;
};

// Starts from the frame's width and height, then mixes in the bytes one by one, so frames of
// different size normally differ even where their bytes agree.
uint64_t Hash(const DisplayBitmap* frame) {
  // No frame gives 0, so two runs that both lack one compare equal here.
  if (!frame || !frame->bits) return 0;
  uint64_t h = 1469598103934665603ull ^ uint64_t(frame->width) << 32 ^ uint64_t(frame->height);
  // Whole lines are hashed, any padding at their ends included, so that must match between runs
  // too.
  const size_t n = size_t(frame->bytesPerLine) * size_t(frame->height);
  for (size_t i = 0; i < n; ++i) h = (h ^ frame->bits[i]) * 1099511628211ull;
  return h;
}

// `kind` travels as the WPARAM of WM_SLIDE_GOTO, sent `times` times in a row.
struct Request {
  int32_t kind;
  int times;
};

// Plays the requests on a fresh show and notes what each change left on screen.
// With `resize` the window takes another size after every change, so the
// view's area differs between preparing the next picture and showing it.
std::vector<Seen> Play(uint32_t flags, uint32_t effects, const std::vector<Request>& requests, bool prepare,
                       bool resize = false) {
  // Set before SlideStart, because the opening picture can already be prepared there.
  SlidePrefetchEnable(prepare);
  // The same seed for each run makes shuffled orders and other draws repeat, which the comparison
  // depends on.
  SlideSeedRand(1);
  vorlix::UseVirtualScreen(320, 240, 32);
  ShowSpec spec;
  spec.flags |= flags;
  spec.delay = 0;
  spec.effectMask = effects;
  spec.caption = {};
  spec.hint = true;  // as a show packed for people: no extension block
  // Pictures larger than the screen (fitted, smoothed) and smaller ones.
  for (int i = 0; i < 5; ++i) {
    // Entries 0, 2 and 4 are 400, 440 and 480 by 300; entries 1 and 3 are 120 by 91 and 93. Size
    // and colour both vary, so showing the wrong entry changes the hash.
    const bool large = i % 2 == 0;
    spec.pictures.push_back({Numbered("e", i), Numbered("caption ", i),
                             SolidJpeg(large ? 400 + 20 * i : 120, large ? 300 : 90 + i, 0x102030u * uint32_t(i + 1))});
  }
  const PayloadFile payload(spec);
  SlideStarted started;
  EXPECT_EQ(SlideStart(payload.Options(false), &started), SLIDE_START_OK);
  HWND window = started.window;
  SlideShow* show = SlideFromWindow(window);
  std::vector<Seen> seen;
  if (!show) return seen;
  // Reads through `show`, so it may run only while the window exists.
  auto note = [&] {
    const CBmp* view = CBmpFromWindow(show->view);
    seen.push_back(Seen{show->current, show->captionText, Hash(view ? view->frame : nullptr)});
  };
  note();
  for (const Request& r : requests)
    for (int k = 0; k < r.times && IsWindow(window); ++k) {
      // SendMessageA returns after the window has handled the request, so the new state can be
      // noted at once.
      SendMessageA(window, WM_SLIDE_GOTO, WPARAM(r.kind), 0);
      // Going forward from the last entry of a show that doesn't loop closes the window.
      if (IsWindow(window)) note();
      if (resize && IsWindow(window)) {
        // `seen` grows by one per change: 2 entries after the first change give 320 by 240, 3
        // after the second give 240 by 170, and so on. Both runs therefore resize alike.
        const bool smaller = seen.size() % 2 == 1;
        MoveWindow(window, 0, 0, smaller ? 240 : 320, smaller ? 170 : 240, TRUE);
      }
    }
  SlideStop(window);
  // TheFirstPictureIsDecodedWhileTheWindowIsMade never sets the switch and needs preparation on.
  SlidePrefetchEnable(true);
  return seen;
}

}  // namespace

TEST(SlidePrefetch, ShowsWhatTheShowShowsWithoutIt) {
  // Six steps over five entries pass the end: an unshuffled loop goes 0, 1, 2, 3, 4, 0, 1, while
  // the show without looping closes on the fifth step. The jumps and steps back then ask for
  // something other than the next picture.
  const std::vector<Request> requests = {{GOTO_NEXT, 6}, {GOTO_PREVIOUS, 2}, {GOTO_NEXT_STORED, 1}, {GOTO_NEXT, 1},
                                         {GOTO_FIRST, 1}, {GOTO_NEXT, 1},     {GOTO_LAST, 1},        {GOTO_NEXT, 2},
                                         {99, 1},         {GOTO_NEXT, 2}};
  struct Case {
    const char* what;
    uint32_t flags, effects;
  } cases[] = {
      {"frames and transitions, shuffled, looping", SHOW_FRAME_MODE | SHOW_TRANSITIONS | SHOW_SHUFFLE | SHOW_LOOP,
       0x80800},
      {"frames without transitions, looping", SHOW_FRAME_MODE | SHOW_LOOP, 0},
      {"transitions without frame mode", SHOW_TRANSITIONS | SHOW_LOOP, 0x800},
      {"direct pictures, to the end", 0, 0},
  };
  for (const Case& c : cases) {
    // The counter runs on across shows, so only its growth counts, read before the plain run
    // starts.
    const int before = SlidePrefetchHandedOver();
    const std::vector<Seen> prepared = Play(c.flags, c.effects, requests, true);
    const int handedOver = SlidePrefetchHandedOver() - before;
    const std::vector<Seen> plain = Play(c.flags, c.effects, requests, false);
    // Also shows that both runs closed at the same change, and keeps the indexing below in range.
    ASSERT_EQ(prepared.size(), plain.size()) << c.what;
    for (size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(prepared[i].current, plain[i].current) << c.what << ", change " << i;
      EXPECT_EQ(prepared[i].caption, plain[i].caption) << c.what << ", change " << i;
      EXPECT_EQ(prepared[i].frameHash, plain[i].frameHash) << c.what << ", change " << i;
    }
    // Four is what the show without looping can reach going forward, from entry 0 to entry 4.
    EXPECT_GE(handedOver, 4) << c.what << ": going forward takes the prepared picture";
  }
}

// Hand-overs aren't counted here: dropping a prepared picture is as good as refitting it, provided
// the frame matches the run without preparation.
TEST(SlidePrefetch, APictureShownAfterAResizeIsFittedToTheNewArea) {
  const std::vector<Request> requests = {{GOTO_NEXT, 6}, {GOTO_PREVIOUS, 1}, {GOTO_NEXT, 2}};
  struct Case {
    const char* what;
    uint32_t flags, effects;
  } cases[] = {
      {"frames without transitions", SHOW_FRAME_MODE | SHOW_LOOP, 0},
      {"frames and transitions", SHOW_FRAME_MODE | SHOW_TRANSITIONS | SHOW_LOOP, 0x800},
  };
  for (const Case& c : cases) {
    const std::vector<Seen> prepared = Play(c.flags, c.effects, requests, true, true);
    const std::vector<Seen> plain = Play(c.flags, c.effects, requests, false, true);
    ASSERT_EQ(prepared.size(), plain.size()) << c.what;
    for (size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(prepared[i].current, plain[i].current) << c.what << ", change " << i;
      EXPECT_EQ(prepared[i].frameHash, plain[i].frameHash) << c.what << ", change " << i;
    }
  }
}

TEST(SlidePrefetch, TheFirstPictureIsDecodedWhileTheWindowIsMade) {
  struct Case {
    const char* what;
    uint32_t flags, effects;
    int32_t shown;  // the entry the show opens with
    int taken;      // pictures prepared before the window and taken by its first change
  } cases[] = {
      {"frames without transitions", SHOW_FRAME_MODE, 0, 0, 1},
      {"direct pictures", 0, 0, 0, 1},
      {"transitions", SHOW_FRAME_MODE | SHOW_TRANSITIONS, 0x800, 0, 1},
      {"auto-advancing", SHOW_FRAME_MODE | SHOW_AUTO_ADVANCE, 0, 0, 1},
      {"shuffled: the order is drawn with the window", SHOW_FRAME_MODE | SHOW_SHUFFLE, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SlideSeedRand(1);
    vorlix::UseVirtualScreen(320, 240, 32);
    ShowSpec spec;
    spec.flags |= c.flags;
    spec.delay = 60;
    spec.effectMask = c.effects;
    for (int i = 0; i < 3; ++i)
      spec.pictures.push_back(
          {Numbered("e", i), Numbered("caption ", i), SolidJpeg(400, 300, 0x203040u * uint32_t(i + 1))});
    const PayloadFile payload(spec);
    // Read before SlideStart, since the opening picture is taken during that call.
    const int before = SlidePrefetchHandedOver();
    SlideStarted started;
    ASSERT_EQ(SlideStart(payload.Options(false), &started), SLIDE_START_OK) << c.what;
    SlideShow* show = SlideFromWindow(started.window);
    ASSERT_NE(show, nullptr) << c.what;
    // A shuffled show opens with a drawn entry, so -1 skips this check.
    if (c.shown >= 0) {
      EXPECT_EQ(show->current, c.shown) << c.what;
    }
    // An exact count: no request has been sent yet, so only the opening picture can have been
    // taken.
    EXPECT_EQ(SlidePrefetchHandedOver() - before, c.taken) << c.what;
    SlideStop(started.window);
  }
}
