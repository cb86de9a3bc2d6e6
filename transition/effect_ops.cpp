// Effect drawing operations. The copy clips the source rectangle to the
// source frame itself rather than relying on the blit, so that rules which
// run a little past the frame's edges (the tiles' 40 x 40 copies, the last
// step's excess) draw nothing there instead of whatever lies beyond.
#include "transition/effect_ops.h"

#include <algorithm>

void EffectCopy(const TransitionFrame* frame, int X, int Y, int W, int H, int SX, int SY) {
  if (!frame->sourceDc || W <= 0 || H <= 0) return;
  const int left = std::max(SX, 0);
  const int top = std::max(SY, 0);
  const int right = std::min(SX + W, frame->w);
  const int bottom = std::min(SY + H, frame->h);
  if (right <= left || bottom <= top) return;
  BitBlt(frame->windowDc, X + (left - SX), Y + (top - SY), right - left, bottom - top, frame->sourceDc, left, top,
         SRCCOPY);
}

void EffectFill(const TransitionFrame* frame, int L, int T, int R, int B) {
  if (R <= L || B <= T) return;
  const RECT area{L, T, R, B};
  FillRect(frame->windowDc, &area, frame->backgroundBrush);
}

int EffectScreenWidth(const TransitionFrame* frame) { return GetDeviceCaps(frame->windowDc, HORZRES); }

int EffectScreenHeight(const TransitionFrame* frame) { return GetDeviceCaps(frame->windowDc, VERTRES); }
