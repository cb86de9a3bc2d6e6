// Family 2, the slides. The new frame itself travels in from above (or from
// the left) towards its resting place and a little beyond it: the travel end
// lies half the union's spare height below the frame, so the full-width band
// the frame's lower edge clears runs on past the rest position and wipes
// what is left of a taller old picture. Only what changed since the previous
// step is drawn: the column the frame has left behind, the band it passed,
// and the frame at its new place until it comes to rest.
//
// The travel end can fall a line short of the union's far edge when the
// sizes differ by an odd number; the band of the last step, at progress
// 100, therefore runs on to that edge, so that nothing of the old picture
// is left.
#include <algorithm>

#include "transition/effect_ops.h"
#include "transition/effects.h"

void SlideFromTopStep(TransitionFrame* f, int p) {
  const int q = f->previousProgress;
  const int travelEnd = f->y + (f->unionBottom - f->unionTop - f->h) / 2 + f->h;
  const int top = p * travelEnd / 99 - f->h;
  const int previousTop = q * travelEnd / 99 - f->h;
  const int screenWidth = EffectScreenWidth(f);
  const int bandEnd = p == 100 ? std::max(top + f->h, f->unionBottom) : top + f->h;
  if (top > f->y) {
    EffectFill(f, 0, previousTop + f->h, screenWidth, bandEnd);
    if (previousTop < f->y) {
      EffectFill(f, f->x, previousTop, f->x + f->w, f->y);
      EffectCopy(f, f->x, f->y, f->w, f->h, 0, 0);
    }
    return;
  }
  EffectFill(f, f->x, previousTop, f->x + f->w, top);
  if (p != 0) EffectFill(f, 0, previousTop + f->h, screenWidth, bandEnd);
  EffectCopy(f, f->x, top, f->w, f->h, 0, 0);
}

void SlideFromLeftStep(TransitionFrame* f, int p) {
  const int q = f->previousProgress;
  const int travelEnd = f->x + (f->unionRight - f->unionLeft - f->w) / 2 + f->w;
  const int left = p * travelEnd / 99 - f->w;
  const int previousLeft = q * travelEnd / 99 - f->w;
  const int screenHeight = EffectScreenHeight(f);
  const int bandEnd = p == 100 ? std::max(left + f->w, f->unionRight) : left + f->w;
  if (left > f->x) {
    EffectFill(f, previousLeft + f->w, 0, bandEnd, screenHeight);
    if (previousLeft < f->x) {
      EffectFill(f, previousLeft, f->y, f->x, f->y + f->h);
      EffectCopy(f, f->x, f->y, f->w, f->h, 0, 0);
    }
    return;
  }
  EffectFill(f, previousLeft, f->y, left, f->y + f->h);
  if (p != 0) EffectFill(f, previousLeft + f->w, 0, bandEnd, screenHeight);
  EffectCopy(f, left, f->y, f->w, f->h, 0, 0);
}
