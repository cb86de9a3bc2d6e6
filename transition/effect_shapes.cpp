// Family 9, shapes that grow from the centre or close in from the edges:
// box in, box out, four corners and the cross. Half-extents are
// (p x side / 2) / 100, so each shape covers the frame at p = 100 when its
// sides are even. On an odd side the middle line (or, for the cross, the
// line between the bar and its lower arm) is left to the view's repaint
// after the transition.
#include "transition/effect_ops.h"
#include "transition/effects.h"

namespace {

int HalfExtent(int p, int side) { return (p * side / 2) / 100; }

}  // namespace

void BoxInStep(TransitionFrame* f, int p) {
  const int kw = HalfExtent(p, f->w), kh = HalfExtent(p, f->h);
  EffectCopy(f, f->x, f->y, f->w, kh, 0, 0);
  EffectCopy(f, f->x, f->y + f->h - kh, f->w, kh, 0, f->h - kh);
  EffectCopy(f, f->x, f->y, kw, f->h, 0, 0);
  EffectCopy(f, f->x + f->w - kw, f->y, kw, f->h, f->w - kw, 0);
}

void BoxOutStep(TransitionFrame* f, int p) {
  const int kw = HalfExtent(p, f->w), kh = HalfExtent(p, f->h);
  EffectCopy(f, f->x + f->w / 2 - kw, f->y + f->h / 2 - kh, p * f->w / 100, p * f->h / 100, f->w / 2 - kw,
             f->h / 2 - kh);
}

void FourCornersStep(TransitionFrame* f, int p) {
  const int kw = HalfExtent(p, f->w), kh = HalfExtent(p, f->h);
  EffectCopy(f, f->x, f->y, kw, kh, 0, 0);
  EffectCopy(f, f->x, f->y + f->h - kh, kw, kh, 0, f->h - kh);
  EffectCopy(f, f->x + f->w - kw, f->y, kw, kh, f->w - kw, 0);
  EffectCopy(f, f->x + f->w - kw, f->y + f->h - kh, kw, kh, f->w - kw, f->h - kh);
}

void CrossOutStep(TransitionFrame* f, int p) {
  const int kw = HalfExtent(p, f->w), kh = HalfExtent(p, f->h);
  const int lower = (f->h - f->h / 2) + kh;
  EffectCopy(f, f->x, f->y + f->h / 2 - kh, f->w, 2 * kh, 0, f->h / 2 - kh);
  EffectCopy(f, f->x + f->w / 2 - kw, f->y, 2 * kw, f->h / 2 - kh, f->w / 2 - kw, 0);
  EffectCopy(f, f->x + f->w / 2 - kw, f->y + lower, 2 * kw, f->h / 2 - kh, f->w / 2 - kw, lower);
}
