// Family 5, strips: horizontal strips of 10 rows (the whole frame when it is
// lower) slide in, even ones from the client area's right edge, odd ones
// from its left edge, each clearing the trail it leaves. Strips are laid out
// from the union's top while their source rows count from the frame's top;
// the composed frame is at least as high as the old picture, so the two
// agree but for a row of rounding.
//
// At progress 99 odd strips stand at x and even ones at cw - w - x, which is
// x only when the frame is centred to the pixel, and the travel would carry
// both on past that. The last step, at 100, puts every strip at x, where the
// view shows the frame, clearing what its last move uncovered.
#include <algorithm>

#include "transition/effect_ops.h"
#include "transition/effects.h"

namespace {

// Moves a strip drawn at `from` to the frame's own place.
void SettleStrip(TransitionFrame* f, int from, int top, int bottom, int s) {
  const int to = f->x;
  if (from < to) EffectFill(f, from, top, std::min(from + f->w, to), bottom);
  if (from > to) EffectFill(f, std::max(from, to + f->w), top, from + f->w, bottom);
  EffectCopy(f, to, top, f->w, s, 0, top - f->y);
}

}  // namespace

void StripsStep(TransitionFrame* f, int p) {
  if (f->h <= 0) return;
  const int q = f->previousProgress;
  const int s = f->h < 10 ? f->h : 10;
  const int n = (f->h + s - 1) / s;
  const int pos = p * (f->x + f->w) / 99 - f->w;
  const int previous = q * (f->x + f->w) / 99 - f->w;
  const int cw = f->clientWidth;
  for (int i = 0; i < n; ++i) {
    const int top = f->unionTop + i * s;
    const int bottom = top + s;
    if (p == 100) {
      SettleStrip(f, i % 2 == 0 ? cw - f->w - previous : previous, top, bottom, s);
      continue;
    }
    if (i % 2 == 0) {
      EffectFill(f, cw - pos, top, cw - previous, bottom);
      EffectCopy(f, cw - f->w - pos, top, f->w, s, 0, top - f->y);
    } else {
      EffectFill(f, previous, top, pos, bottom);
      EffectCopy(f, pos, top, f->w, s, 0, top - f->y);
    }
  }
}
