// The two drawing operations every effect is written in: copy a rectangle of
// the source frame to the window, and fill a window rectangle with the
// background. Both take the rules' raw arithmetic as it comes, so that the
// effects can state their rules without guarding each edge case.
#pragma once

#include "transition/transition_frame.h"

// Copies the W x H rectangle of the source frame at (SX, SY) to the window
// at (X, Y). The part of the source rectangle outside the source frame is
// not copied; nothing is when W or H is 0 or less.
void EffectCopy(const TransitionFrame* frame, int X, int Y, int W, int H, int SX, int SY);
// Fills the window rectangle (L, T) to (R, B), right and bottom excluded,
// with the background brush; nothing when it is empty.
void EffectFill(const TransitionFrame* frame, int L, int T, int R, int B);
// The screen size, read from the window DC.
int EffectScreenWidth(const TransitionFrame* frame);
int EffectScreenHeight(const TransitionFrame* frame);
