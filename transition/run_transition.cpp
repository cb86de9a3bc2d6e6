// The transition engine. Everything an effect needs is prepared once: the
// source frame in a memory DC (the new frame itself for the slides, else the
// composed frame, the new picture centred at the size of the larger of the
// two pictures, so that effects also cover the old picture's whole area),
// the background brush and the union of the old and new pictures' areas.
// Progress counts tens of milliseconds since the start, at most 100, so a
// transition lasts about one second however long its steps take: slow steps
// skip progress values, and the last step drawn has progress 100 unless the
// user cut the transition short.
//
// The steps pump messages, and any handler may destroy the view meanwhile
// (the slideshow closing, for one). The view is looked up again after every
// pause; once its window no longer holds it, nothing of it is touched.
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

bool ViewAlive(HWND window, const CBmp* view) { return IsWindow(window) && CBmpFromWindow(window) == view; }

// The old picture as the view still holds it, centred on the background:
// what the fade mixes from. Reloaded every step, since a picture change
// nested in this transition may have replaced the view's frame.
void LoadFadeBuffer(const CBmp* view, const TransitionFrame& f) {
  WorkSurfaceFill(f.fadeBuffer, f.backgroundColour);
  WorkSurfaceDraw(f.fadeBuffer, f.windowDc, view->frame);
}

StepsOutcome RunSteps(CBmp* view, TransitionFrame& f, EffectStep step) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD now = GetTickCount();
    const int progress = int(std::min<DWORD>((now - start) / 10, 100));
    if (f.fadeBuffer) LoadFadeBuffer(view, f);
    if (cubePalette) SelectPalette(f.windowDc, cubePalette, FALSE);
    if (step) step(&f, progress);
    GdiFlush();
    const int result = PaceFrame(now, 10);
    if (!ViewAlive(f.window, view)) return StepsOutcome{TRANSITION_CLOSE, true};
    if (result != TRANSITION_DONE) return StepsOutcome{result, false};
    f.previousProgress = progress;
    if (progress >= 100) return StepsOutcome{TRANSITION_DONE, false};
  }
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
int TransitionChooseEffect(CBmp* view) {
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
  const bool slide = bit == EFFECT_SLIDE_FROM_LEFT || bit == EFFECT_SLIDE_FROM_TOP;
  const int composedWidth = std::max(newWidth, oldWidth), composedHeight = std::max(newHeight, oldHeight);
  if (slide) {
    f.x = newX;
    f.y = newY;
  } else {
    f.composed = WorkSurfaceCreate(composedWidth, composedHeight, f.backgroundColour);
    WorkSurfaceDraw(f.composed, f.windowDc, next);
    source = f.composed;
    f.x = (f.clientWidth - composedWidth) / 2;
    f.y = (f.clientHeight - composedHeight) / 2;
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
  if (bit == EFFECT_FADE) f.fadeBuffer = WorkSurfaceCreate(composedWidth, composedHeight, f.backgroundColour);

  const StepsOutcome outcome = RunSteps(view, f, EffectStepFor(effect));

  if (f.sourceDc) {
    SelectObject(f.sourceDc, previousBitmap);
    DeleteDC(f.sourceDc);
  }
  DeleteObject(f.backgroundBrush);
  ViewDeleteFrame(f.composed);
  if (outcome.viewGone) {
    ViewDeleteFrame(next);  // nobody is left to show it
  } else {
    ViewDeleteFrame(view->frame);
    view->frame = next;
  }
  ReleaseDC(f.window, f.windowDc);
  ViewDeleteFrame(f.fadeBuffer);
  return outcome.result;
}
