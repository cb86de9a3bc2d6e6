// The picture that going forward would show next is made ready while the
// current one is on screen: its JPEG stream is read on the interface thread
// (the show's file is that thread's), then a worker decodes it and, for a
// show whose changes animate, builds its frame. A change to that entry then
// only swaps the picture in; a change to any other discards what was
// prepared. At most one picture is held ahead. What is shown, and when, does
// not depend on it: a change takes the prepared picture only when it is
// exactly what reading and decoding the entry would give, and waits for the
// worker if it is not done yet.
//
// The show owns what it prepares (SlideShow::prefetch): its end cancels and
// joins the worker, as the view does with its smoothing job. Everything
// here runs on the interface thread; the worker touches only its own job
// (the bytes, the decoded picture, the frame) and posts nothing.
#pragma once

#include <cstdint>

#include "display/frame.h"
#include "image/bitmap.h"
#include "slide_show.h"
#include "windows.h"

// Before the window is made: prepares the entry the show opens with, so that
// its decoding runs while the screen and the window are being made. Nothing
// for a shuffled show, whose order is drawn only with its window.
void SlidePrefetchFirst(SlideShow* show);

// After a change: prepares the entry GOTO_NEXT would show now, unless that is
// already being prepared. Nothing is prepared when the show would end there,
// or wrap into a freshly shuffled order (which only the wrap itself draws).
void SlidePrefetchAfterChange(HWND window, SlideShow* show);

// At a change to entry `entry`: when the prepared picture is that entry's
// and sound, reads the entry's record as the change would (caption text)
// and gives the picture, owned by the caller, with the frame made ahead for
// it in `*prepared` (none when none was made), for the view (CBmpSetBitmap*).
// Otherwise discards whatever was prepared and gives null.
Bitmap* SlidePrefetchTake(SlideShow* show, int32_t entry, FramePrepared* prepared);

// Cancels and joins the worker and releases whatever was prepared; at the
// show's end, or when the program ends without it. A null show: nothing.
void SlidePrefetchStop(SlideShow* show);

// Test seam: off, nothing is prepared from then on (each change reads and
// decodes itself).
void SlidePrefetchEnable(bool on);
// Test and bench seam: waits until the show's worker has finished what it was given.
void SlidePrefetchWait(SlideShow* show);
// Test seam: how many prepared pictures changes have taken so far.
int SlidePrefetchHandedOver();
