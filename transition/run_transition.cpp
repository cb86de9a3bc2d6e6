// The transition engine. Everything an effect needs is prepared once: the
// source frame in a memory DC (the new frame itself for the slides, else the
// composed frame, the new picture centred at the size of the larger of the
// two pictures, so that effects also cover the old picture's whole area;
// a new frame already that large is used as it is), the background brush and the union of the old and new pictures' areas.
// Progress counts tens of milliseconds since the start, at most 100, so a
// transition lasts about one second however long its steps take: slow steps
// skip progress values, and the last step drawn has progress 100 unless the
// user cut the transition short.
//
// The steps pump messages, and any handler may destroy the view meanwhile
// (the slideshow closing, for one). The view is looked up again after every
// pause; once its window no longer holds it, nothing of it is touched.
//
// The new picture sits in the composed frame exactly where the view will
// show it once the transition is over, so that the last step and the repaint
// after it agree to the pixel even when the two pictures' sizes differ by an
// odd number.
//
// A view runs one transition at a time. A handler dispatched between the
// steps may ask for another picture change; the engine refuses to start a
// transition inside the running one (TRANSITION_REFUSED), so the view's
// frame, which the fade mixes from, stays the old picture until the end and
// the old picture is loaded into the fade's buffer once. A handler that
// wants another picture asks for the running transition to be cut short
// instead (the slideshow does, and shows the picture once this one has
// returned); the step then ends right after the message that asked, and the
// new frame is installed as after any other cut.
//
// A click that ends a transition does only that. Its press never reaches
// the view, and neither may its release, whenever that comes: the view is
// told to drop it, and a later transition does not take it as a click of
// its own. A release that ends a transition clears the button the view saw
// pressed, since the view never sees that release.
#include "transition/run_transition.h"

#include <algorithm>

#include "display/dither_tables.h"
#include "transition/effects.h"
#include "transition/work_surface.h"

namespace {

struct StepsOutcome {
  int result;
  bool viewGone;
};

uint32_t ButtonOf(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return VIEW_BUTTON_LEFT;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return VIEW_BUTTON_RIGHT;
    default:
      return 0;
  }
}

bool IsRelease(UINT message) { return message == WM_LBUTTONUP || message == WM_RBUTTONUP; }

// True when `ending` is the release of a press that already ended a
// transition: it has nothing left to end.
bool ReleaseOfTakenPress(CBmp* view, const MSG& ending) {
  const uint32_t button = ButtonOf(ending.message);
  if (!button || !IsRelease(ending.message) || !(view->transitionButtons & button)) return false;
  view->transitionButtons &= ~button;
  return true;
}

void NoteEndingButton(CBmp* view, const MSG& ending) {
  const uint32_t button = ButtonOf(ending.message);
  if (!button || ending.hwnd != view->hwnd) return;
  if (IsRelease(ending.message))
    view->buttons &= ~button;
  else
    view->transitionButtons |= button;
}

bool ViewAlive(HWND window, const CBmp* view) { return IsWindow(window) && CBmpFromWindow(window) == view; }

// The old picture as the view holds it, centred on the background: what the
// fade mixes from. Loaded once: no other transition can replace the view's
// frame while this one runs.
void LoadFadeOld(const CBmp* view, const TransitionFrame& f) {
  WorkSurfaceFill(f.fadeOld, f.backgroundColour);
  WorkSurfaceDraw(f.fadeOld, f.windowDc, view->frame);
}

StepsOutcome RunSteps(CBmp* view, TransitionFrame& f, EffectStep step, const int32_t* cutShort) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD now = GetTickCount();
    const int progress = int(std::min<DWORD>((now - start) / 10, 100));
    if (cubePalette) SelectPalette(f.windowDc, cubePalette, FALSE);
    if (step) step(&f, progress);
    GdiFlush();
    MSG ending{};
    const int result = PaceTransitionStep(now, 10, cutShort, &ending, view->inputEndsTransition != 0);
    if (!ViewAlive(f.window, view)) return StepsOutcome{TRANSITION_CLOSE, true};
    if (result != TRANSITION_DONE && !ReleaseOfTakenPress(view, ending)) {
      NoteEndingButton(view, ending);
      return StepsOutcome{result, false};
    }
    f.previousProgress = progress;
    if (progress >= 100) return StepsOutcome{TRANSITION_DONE, false};
  }
}

// A new frame as large as the composed frame is the composed frame itself,
// pixel for pixel, when it is a work surface's 24-bit picture: the effects
// and the fade then read it where it is instead of a full-frame copy (which
// at 3840 x 2160 is another 25 MB alive through the transition).
bool CoversComposed(const DisplayBitmap* next, int composedWidth, int composedHeight) {
  return next && next->handle && next->bits && next->bitsPerPixel == 24 && next->width == composedWidth &&
         next->height == composedHeight && next->bytesPerLine == DeviceBitmapRowBytes(next->width, 24);
}

void SetUnion(TransitionFrame& f, int oldX, int oldY, int oldWidth, int oldHeight) {
  f.unionLeft = std::min(f.x, oldX);
  f.unionTop = std::min(f.y, oldY);
  f.unionRight = std::max(f.x + f.w, oldX + oldWidth);
  f.unionBottom = std::max(f.y + f.h, oldY + oldHeight);
}

}  // namespace

// The rotation index stays within 0..31. Letting it run on to 32 after bit
// 31 was chosen would take bit 0 at 32 and then, on the next miss, wrap back
// to 0 and take bit 0 a second time in a row.
// An effect asked for once is taken first (its lowest bit) and used up.
int TransitionChooseEffect(CBmp* view) {
  if (view->onceEffect != 0) {
    const int bit = __builtin_ctz(view->onceEffect);
    view->onceEffect = 0;
    return bit;
  }
  if (view->effects == 0) return -1;
  int k = view->nextEffect >= 0 ? view->nextEffect % 32 : 0;
  for (;;) {
    const bool enabled = (view->effects >> k) & 1u;
    view->nextEffect = (k + 1) % 32;
    if (enabled) return k;
    k = view->nextEffect;
  }
}

int RunTransition(CBmp* view, DisplayBitmap* next, int newX, int newY, int newWidth, int newHeight, int oldX,
                  int oldY, int oldWidth, int oldHeight) {
  if (view->inTransition) {
    ViewDeleteFrame(next);
    return TRANSITION_REFUSED;
  }
  int32_t cutShort = 0;
  view->inTransition = 1;
  view->endTransition = &cutShort;
  TransitionFrame f{};
  f.window = view->hwnd;
  f.windowDc = GetDC(f.window);
  const int effect = TransitionChooseEffect(view);
  const uint32_t bit = effect >= 0 ? 1u << effect : 0;
  RECT client{};
  GetClientRect(f.window, &client);
  f.clientWidth = client.right - client.left;
  f.clientHeight = client.bottom - client.top;
  f.backgroundColour = view->background;

  const DisplayBitmap* source = next;
  DisplayBitmap* ownComposed = nullptr;
  const bool slide = bit == EFFECT_SLIDE_FROM_LEFT || bit == EFFECT_SLIDE_FROM_TOP;
  const int composedWidth = std::max(newWidth, oldWidth), composedHeight = std::max(newHeight, oldHeight);
  if (slide) {
    f.x = newX;
    f.y = newY;
  } else {
    f.x = (f.clientWidth - composedWidth) / 2;
    f.y = (f.clientHeight - composedHeight) / 2;
    if (CoversComposed(next, composedWidth, composedHeight)) {
      f.composed = next;
    } else {
      ownComposed = WorkSurfaceCreate(composedWidth, composedHeight, f.backgroundColour);
      f.composed = ownComposed;
      const int insideX = std::clamp(newX - f.x, 0, composedWidth - newWidth);
      const int insideY = std::clamp(newY - f.y, 0, composedHeight - newHeight);
      WorkSurfaceDrawAt(ownComposed, f.windowDc, next, insideX, insideY);
    }
    source = f.composed;
  }
  f.w = source && source->handle ? source->width : 0;
  f.h = source && source->handle ? source->height : 0;
  HGDIOBJ previousBitmap = nullptr;
  if (bit != EFFECT_FADE && f.w > 0) {
    f.sourceDc = CreateCompatibleDC(f.windowDc);
    if (f.sourceDc) previousBitmap = SelectObject(f.sourceDc, source->handle);
  }
  f.backgroundBrush = CreateSolidBrush(f.backgroundColour);
  SetUnion(f, oldX, oldY, oldWidth, oldHeight);
  if (bit == EFFECT_FADE) {
    f.fadeOld = WorkSurfaceCreate(composedWidth, composedHeight, f.backgroundColour);
    if (f.fadeOld) LoadFadeOld(view, f);  // without it the steps draw nothing
  }

  const StepsOutcome outcome = RunSteps(view, f, EffectStepFor(effect), &cutShort);

  if (f.sourceDc) {
    SelectObject(f.sourceDc, previousBitmap);
    DeleteDC(f.sourceDc);
  }
  DeleteObject(f.backgroundBrush);
  ViewDeleteFrame(ownComposed);
  if (outcome.viewGone) {
    ViewDeleteFrame(next);  // nobody is left to show it
  } else {
    ViewDeleteFrame(view->frame);
    view->frame = next;
    view->inTransition = 0;
    view->endTransition = nullptr;
  }
  ReleaseDC(f.window, f.windowDc);
  ViewDeleteFrame(f.fadeOld);
  return outcome.result;
}
