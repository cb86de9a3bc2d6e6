// One picture change at a time, and what happens to requests that arrive
// while it runs. A transition pumps messages, so keys, wheel turns, clicks,
// timer ticks and close requests are handled in the middle of a change. They
// never start a change inside the running one: the latest request is kept,
// the running transition is cut short, and the request is carried out once
// the running change has returned, so at most one change is ever waiting
// and the stack and the memory stay those of one change. Pause and resume
// asked for meanwhile decide whether the running change arms the
// auto-advance timer when it ends, exactly as they would stop or start the
// timer between changes. An end of the show asked for meanwhile waits until
// the go-to has returned, so that the window, the view and the record
// outlive everything that still uses them.
//
// All of it is the show's `change` record (slide_show.h).
#pragma once

#include <cstdint>

#include "slide_show.h"
#include "windows.h"

// Destroys the window now, or, while a go-to runs, marks the show to end
// when it returns.
void SlideEnd(HWND window);

// Brackets one go-to. Entering starts the bookkeeping afresh: nothing is
// waiting. Leaving carries out a pending end; true when it destroyed the
// window, after which the caller must not touch the record.
void SlideChangeEnter(SlideShow* show, bool byWheel);
bool SlideChangeLeave(HWND window, SlideShow* show);

// Whether a go-to is running now.
bool SlideChangeRunning(const SlideShow* show);
// Whether a wheel turn now is dropped: while a change a wheel turn started runs.
bool SlideChangeDropsWheel(const SlideShow* show);

// Keeps `kind` (asked for by a wheel turn or not) as the request to carry
// out next, in place of any kept before, and cuts the running transition of
// the show's view short.
void SlideChangePutOff(SlideShow* show, int32_t kind, bool byWheel);
// Takes the kept request, if any, as the next change: true and its kind in `*kind`.
bool SlideChangeTakePutOff(SlideShow* show, int32_t* kind);

// One change of the go-to: whether the auto-advance timer was running when
// it began; pause and resume during the change turn that over.
void SlideChangeTimerAtStart(SlideShow* show, bool running);
// Space or Pause during a change of an auto-advancing show.
void SlideChangePauseOrResume(SlideShow* show);
