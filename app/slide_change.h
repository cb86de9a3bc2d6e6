// What happens to requests that arrive while a picture change runs. A
// transition pumps messages, so keys, wheel turns, clicks and timer ticks are
// handled in the middle of a change. They never start a change inside the
// running one: the latest request is kept, the running transition is cut
// short, and the request is carried out once the running change has
// returned, so at most one change is ever waiting and the stack and the
// memory stay those of one change. Pause and resume asked for meanwhile
// decide whether the running change arms the auto-advance timer when it
// ends, exactly as they would stop or start the timer between changes.
#pragma once

#include <cstdint>

#include "slide_show.h"
#include "windows.h"

// Starts the bookkeeping of one outermost go-to: nothing is waiting.
void SlideChangeBegin();

// Keeps `kind` as the request to carry out next, in place of any kept
// before, and cuts the running transition of the show's view short.
void SlideChangePutOff(SlideShow* show, int32_t kind);

// Takes the kept request, if any: true and its kind in `*kind`.
bool SlideChangeTakePutOff(int32_t* kind);

// One change of the go-to: whether the auto-advance timer was running when
// it began; pause and resume during the change turn that over.
void SlideChangeTimerAtStart(bool running);
// Space or Pause during a change of an auto-advancing show.
void SlideChangePauseOrResume();
// Whether the change arms the timer when it ends, and with how long a wait:
// the show's delay, or the short resume wait after a resume during the change.
bool SlideChangeTimerAtEnd();
bool SlideChangeResumed();
