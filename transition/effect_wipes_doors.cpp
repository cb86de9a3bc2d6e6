// Families 3 and 4, wipes and doors. Each step redraws the whole revealed
// area from the frame's own pixels, so a skipped progress value leaves no
// gap. Extents are p x size / 99 (doors: / 198 for each of two halves), which
// reach the whole frame at p = 99; at 100 the excess copies nothing. Doors on
// an odd side below 99 pixels would still miss their middle line there, so
// at p = 100 the far door (right, bottom) takes at least the rest of the side.
#include <algorithm>

#include "transition/effect_ops.h"
#include "transition/effects.h"

namespace {

// The far door's extent: the near one's, and at p = 100 at least what the
// near one leaves of `rest`.
int FarDoor(int p, int k, int rest) { return p == 100 ? std::max(k, rest) : k; }

}  // namespace

void WipeFromLeftStep(TransitionFrame* f, int p) { EffectCopy(f, f->x, f->y, p * f->w / 99, f->h, 0, 0); }

void WipeFromRightStep(TransitionFrame* f, int p) {
  const int k = p * f->w / 99;
  EffectCopy(f, f->x + f->w - k, f->y, k, f->h, f->w - k, 0);
}

void WipeFromTopStep(TransitionFrame* f, int p) { EffectCopy(f, f->x, f->y, f->w, p * f->h / 99, 0, 0); }

void WipeFromBottomStep(TransitionFrame* f, int p) {
  const int k = p * f->h / 99;
  EffectCopy(f, f->x, f->y + f->h - k, f->w, k, 0, f->h - k);
}

void DoorsCloseHStep(TransitionFrame* f, int p) {
  const int k = p * f->w / 198;
  const int farDoor = FarDoor(p, k, f->w - k);
  EffectCopy(f, f->x, f->y, k, f->h, 0, 0);
  EffectCopy(f, f->x + f->w - farDoor, f->y, farDoor, f->h, f->w - farDoor, 0);
}

void DoorsOpenHStep(TransitionFrame* f, int p) {
  const int k = p * f->w / 198;
  EffectCopy(f, f->x + f->w / 2 - k, f->y, k + FarDoor(p, k, f->w - f->w / 2), f->h, f->w / 2 - k, 0);
}

void DoorsCloseVStep(TransitionFrame* f, int p) {
  const int k = p * f->h / 198;
  const int farDoor = FarDoor(p, k, f->h - k);
  EffectCopy(f, f->x, f->y, f->w, k, 0, 0);
  EffectCopy(f, f->x, f->y + f->h - farDoor, f->w, farDoor, 0, f->h - farDoor);
}

void DoorsOpenVStep(TransitionFrame* f, int p) {
  const int k = p * f->h / 198;
  EffectCopy(f, f->x, f->y + f->h / 2 - k, f->w, k + FarDoor(p, k, f->h - f->h / 2), 0, f->h / 2 - k);
}
