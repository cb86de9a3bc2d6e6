// Family 6, corners: a rectangle of the frame grows from one corner. The
// rectangle is one pixel larger than its extent, so it starts as soon as both
// extents reach 1 and covers the frame at p = 99.
#include "transition/effect_ops.h"
#include "transition/effects.h"

namespace {

struct Extent {
  int kw, kh;
  bool empty() const { return kw <= 0 || kh <= 0; }
};

Extent CornerExtent(const TransitionFrame* f, int p) { return Extent{p * f->w / 99, p * f->h / 99}; }

}  // namespace

void CornerTopRightStep(TransitionFrame* f, int p) {
  const Extent k = CornerExtent(f, p);
  if (k.empty()) return;
  EffectCopy(f, f->x + f->w - k.kw - 1, f->y, k.kw + 1, k.kh + 1, f->w - k.kw - 1, 0);
}

void CornerBottomRightStep(TransitionFrame* f, int p) {
  const Extent k = CornerExtent(f, p);
  if (k.empty()) return;
  EffectCopy(f, f->x + f->w - k.kw - 1, f->y + f->h - k.kh - 1, k.kw + 1, k.kh + 1, f->w - k.kw - 1,
             f->h - k.kh - 1);
}

void CornerTopLeftStep(TransitionFrame* f, int p) {
  const Extent k = CornerExtent(f, p);
  if (k.empty()) return;
  EffectCopy(f, f->x, f->y, k.kw + 1, k.kh + 1, 0, 0);
}

void CornerBottomLeftStep(TransitionFrame* f, int p) {
  const Extent k = CornerExtent(f, p);
  if (k.empty()) return;
  EffectCopy(f, f->x, f->y + f->h - k.kh - 1, k.kw + 1, k.kh + 1, 0, f->h - k.kh - 1);
}
