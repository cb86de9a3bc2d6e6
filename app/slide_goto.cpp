// SlideGoTo, step by step: stop the timer (remembering whether it ran), find
// the next index, end or wrap at the ends, read and decode the picture, and
// hand it over; then title and timer. The delay therefore runs from the end
// of one change (decoding and any transition included) to the next. A
// picture's own display time and effect, when the show's extension block
// gives them, take the place of the show's delay and of the effect set's turn;
// its motion (pan or zoom) is spread over its display time.
//
// A transition pumps messages, so requests arrive while a change runs. They
// do not start a change inside it: the latest is put off (slide_change.h),
// the running transition is cut short, and the request is carried out when
// the change has returned, one change after another in a loop rather than
// nested on the stack. Each change sets its own caption, title and timer, so
// whatever the sequence of requests, the screen, the title, the caption and
// `current` end on the same picture.
#include "slide_goto.h"

#include "payload_reader.h"
#include "slide_change.h"
#include "slide_delay.h"
#include "slide_fit.h"
#include "slide_help.h"
#include "slide_pause_mark.h"
#include "slide_picture.h"
#include "slide_prefetch.h"
#include "slide_shuffle.h"
#include "slide_window.h"
#include "transition/effects.h"
#include "transition/pace_frame.h"
#include "view/cbmp.h"

namespace {

bool ThroughOrder(const SlideShow* show, int32_t kind) {
  return show->order && (kind == GOTO_PREVIOUS || kind == GOTO_NEXT);
}

int32_t ApplyKind(const SlideShow* show, int32_t kind, int32_t i) {
  switch (kind) {
    case GOTO_NEXT:
    case GOTO_NEXT_STORED:
      return i + 1;
    case GOTO_PREVIOUS:
    case GOTO_PREVIOUS_STORED:
      return i - 1;
    case GOTO_FIRST:
      return 0;
    case GOTO_LAST:
      return show->entryCount - 1;
    default:
      return i;
  }
}

// The entry the request leads to, or -1 when the show ends here; a wrap
// draws the order anew, and a step through the order moves `orderPos`.
int32_t NextEntry(SlideShow* show, int32_t kind) {
  const SlideStep step = SlideNextStep(show, kind);
  if (step.index < 0) return -1;
  int32_t i = step.index;
  if (step.wraps) SlideShuffle(show, step.throughOrder ? i : 0);
  if (step.throughOrder) {
    show->orderPos = i;
    i = show->order[i];
  }
  return i;
}

// Reads the record of entry `i` and decodes its picture; null when either
// fails. A picture prepared ahead comes with the frame made for it.
Bitmap* LoadEntry(SlideShow* show, int32_t i, FramePrepared* prepared) {
  if (Bitmap* ready = SlidePrefetchTake(show, i, prepared)) return ready;
  if (PayloadReadRecord(show, &show->entries[i]) != PAYLOAD_OK) return nullptr;
  Bitmap* picture = nullptr;
  SlideLoadPicture(show->file, (show->flags & SHOW_FRAME_MODE) != 0, &picture);
  return picture;
}

// The picture's own display time, or the show's delay.
float DisplaySeconds(const SlideShow* show, int32_t i) {
  const PictureExtra* extra = ShowPictureExtra(&show->extension, i);
  return extra && extra->seconds > 0 ? extra->seconds : show->delay;
}

// The picture's pan or zoom, spread over its display time.
void AskForMotion(const SlideShow* show) {
  const PictureExtra* extra = ShowPictureExtra(&show->extension, show->current);
  const uint32_t motion = extra ? extra->motion : MOTION_NONE;
  CBmpSetMotion(show->view, motion, motion == MOTION_NONE ? 0 : SlideDelayMilliseconds(DisplaySeconds(show, show->current)));
}

// Caption, gamma and the picture itself; returns the transition's result.
int ShowPicture(HWND window, SlideShow* show, Bitmap* picture, FramePrepared* prepared) {
  SlideFitWindow(window, show, picture->width, picture->height);
  if ((show->flags & SHOW_FULL_SCREEN) && (show->flags & SHOW_CAPTION))
    CBmpSetCaption(show->view, show->captionText, show->font, &show->captionStyle);
  else
    CBmpSetCaption(show->view, nullptr, nullptr, nullptr);
  CBmpSetGamma(show->view, double(show->gamma));
  ShowWindow(show->view, SW_SHOW);
  AskForMotion(show);
  if ((show->flags & SHOW_TRANSITIONS) && show->effectMask != 0) {
    const PictureExtra* extra = ShowPictureExtra(&show->extension, show->current);
    CBmpSetNextEffect(show->view, extra ? extra->effect & EFFECT_ALL : 0);
    const int result = CBmpSetBitmapTransition(show->view, picture, 1, prepared);
    CBmpSetNextEffect(show->view, 0);  // unused when nothing was on screen to change from
    return result;
  }
  CBmpSetBitmap(show->view, picture, 1, 1, prepared);
  return 0;
}

// One picture change. Returns false when the show is ending, so that no
// request put off meanwhile is carried out.
bool GoTo(HWND window, SlideShow* show, int32_t kind) {
  const bool timerWasRunning = show->timerId != 0;
  if (timerWasRunning) {
    KillTimer(window, ID_SLIDE_TIMER);
    show->timerId = 0;
  }
  SlideChangeTimerAtStart(show, timerWasRunning);
  const int32_t i = NextEntry(show, kind);
  if (i < 0) {
    SlideEnd(window);
    return false;
  }
  show->current = i;
  show->state = SLIDE_STATE_DECODING;
  FramePrepared prepared{};
  Bitmap* picture = LoadEntry(show, i, &prepared);
  if (!picture) {
    // The view shows only its background; the retry always goes forward.
    CBmpSetBitmap(show->view, nullptr, 0, 1);
    show->timerId = SetTimer(window, ID_SLIDE_TIMER, SLIDE_RETRY_MS, nullptr);
    return true;
  }
  show->state = SLIDE_STATE_DECODED;
  const int transition = ShowPicture(window, show, picture, &prepared);
  SetWindowTextA(window, show->entries[i].name);
  if (show->observer.pictureShown) show->observer.pictureShown(show, i, show->observer.context);
  SlideHelpAfterChange(show);
  if (transition == TRANSITION_CLOSE) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    return false;
  }
  if ((show->flags & SHOW_AUTO_ADVANCE) && show->state == SLIDE_STATE_DECODED && show->change.timerAtEnd) {
    const UINT wait = show->change.resumed ? SLIDE_RESUME_MS : SlideDelayMilliseconds(DisplaySeconds(show, i));
    show->timerId = SetTimer(window, ID_SLIDE_TIMER, wait, nullptr);
  }
  if (show->change.endPending) return false;
  SlidePrefetchAfterChange(window, show);
  return true;
}

// The requests put off during a change, carried out one after another. The
// picture a cut-short change installed is painted first, so that it is on
// screen, under its own title, when the next change starts from it.
void GoToAndWhatWasPutOff(HWND window, SlideShow* show, int32_t kind) {
  while (GoTo(window, show, kind) && SlideChangeTakePutOff(show, &kind)) UpdateWindow(show->view);
  // A paused show stays paused through changes asked for by hand, and the
  // retry after a picture that cannot be decoded starts the timer again.
  SlideShowPauseMark(show);
}

void Request(HWND window, int32_t kind, bool byWheel) {
  SlideShow* show = SlideFromWindow(window);
  if (!show) return;
  if (SlideChangeRunning(show)) {
    SlideChangePutOff(show, kind, byWheel);
    return;
  }
  SlideChangeEnter(show, byWheel);
  GoToAndWhatWasPutOff(window, show, kind);
  SlideChangeLeave(window, show);
}

}  // namespace

SlideStep SlideNextStep(const SlideShow* show, int32_t kind) {
  SlideStep step{-1, ThroughOrder(show, kind), false};
  int32_t i = ApplyKind(show, kind, step.throughOrder ? show->orderPos : show->current);
  if (i < 0 || i >= show->entryCount) {
    if (!(show->flags & SHOW_LOOP) || show->entryCount <= 0) return step;
    i = i < 0 ? show->entryCount - 1 : 0;
    step.wraps = true;
  }
  step.index = i;
  return step;
}

void SlideGoTo(HWND window, int32_t kind) { Request(window, kind, false); }

void SlideGoToByWheel(HWND window, int32_t kind) { Request(window, kind, true); }
