// Family 8, blinds: one pixel line of every whole 100-line period per
// progress value, all lines from the previous progress to this one. Lines
// beyond the last whole period (and every line of a frame narrower than 100
// pixels) are not reached by the lines; the last step, at progress 100,
// copies them in one block, so that it leaves the whole frame drawn.
#include "transition/effect_ops.h"
#include "transition/effects.h"

void BlindsVStep(TransitionFrame* f, int p) {
  const int periods = f->w / 100;
  for (int i = f->previousProgress; i <= p; ++i)
    for (int j = 0; j < periods; ++j) {
      const int c = i + 100 * j;
      if (c < f->w) EffectCopy(f, f->x + c, f->y, 1, f->h, c, 0);
    }
  if (p == 100) EffectCopy(f, f->x + 100 * periods, f->y, f->w - 100 * periods, f->h, 100 * periods, 0);
}

void BlindsHStep(TransitionFrame* f, int p) {
  const int periods = f->h / 100;
  for (int i = f->previousProgress; i <= p; ++i)
    for (int j = 0; j < periods; ++j) {
      const int r = i + 100 * j;
      if (r < f->h) EffectCopy(f, f->x, f->y + r, f->w, 1, 0, r);
    }
  if (p == 100) EffectCopy(f, f->x, f->y + 100 * periods, f->w, f->h - 100 * periods, 0, 100 * periods);
}
