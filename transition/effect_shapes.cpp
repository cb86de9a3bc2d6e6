// Family 9, shapes that grow from the centre or close in from the edges:
// box in, box out, four corners and the cross. Half-extents are
// (p x side / 2) / 100, so each shape covers the frame at p = 100 when its
// sides are even. On an odd side that would leave the middle line (or, for
// the cross, the line below the bar) undrawn, so at p = 100 the far half of
// a side (right, bottom) takes the rest of it: side - half.
#include "transition/effect_ops.h"
#include "transition/effects.h"

namespace {

int HalfExtent(int p, int side) { return (p * side / 2) / 100; }

int FarHalfExtent(int p, int side) {
  const int half = HalfExtent(p, side);
  return p == 100 ? side - half : half;
}

}  // namespace

void BoxInStep(TransitionFrame* f, int p) {
  const int kw = HalfExtent(p, f->w), kh = HalfExtent(p, f->h);
  const int fw = FarHalfExtent(p, f->w), fh = FarHalfExtent(p, f->h);
  EffectCopy(f, f->x, f->y, f->w, kh, 0, 0);
  EffectCopy(f, f->x, f->y + f->h - fh, f->w, fh, 0, f->h - fh);
  EffectCopy(f, f->x, f->y, kw, f->h, 0, 0);
  EffectCopy(f, f->x + f->w - fw, f->y, fw, f->h, f->w - fw, 0);
}

void BoxOutStep(TransitionFrame* f, int p) {
  const int kw = HalfExtent(p, f->w), kh = HalfExtent(p, f->h);
  EffectCopy(f, f->x + f->w / 2 - kw, f->y + f->h / 2 - kh, p * f->w / 100, p * f->h / 100, f->w / 2 - kw,
             f->h / 2 - kh);
}

void FourCornersStep(TransitionFrame* f, int p) {
  const int kw = HalfExtent(p, f->w), kh = HalfExtent(p, f->h);
  const int fw = FarHalfExtent(p, f->w), fh = FarHalfExtent(p, f->h);
  EffectCopy(f, f->x, f->y, kw, kh, 0, 0);
  EffectCopy(f, f->x, f->y + f->h - fh, kw, fh, 0, f->h - fh);
  EffectCopy(f, f->x + f->w - fw, f->y, fw, kh, f->w - fw, 0);
  EffectCopy(f, f->x + f->w - fw, f->y + f->h - fh, fw, fh, f->w - fw, f->h - fh);
}

void CrossOutStep(TransitionFrame* f, int p) {
  const int kw = HalfExtent(p, f->w), kh = HalfExtent(p, f->h);
  const int lower = (f->h - f->h / 2) + kh;
  EffectCopy(f, f->x, f->y + f->h / 2 - kh, f->w, kh + FarHalfExtent(p, f->h), 0, f->h / 2 - kh);
  EffectCopy(f, f->x + f->w / 2 - kw, f->y, 2 * kw, f->h / 2 - kh, f->w / 2 - kw, 0);
  EffectCopy(f, f->x + f->w / 2 - kw, f->y + lower, 2 * kw, f->h / 2 - kh, f->w / 2 - kw, lower);
}
