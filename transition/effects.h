// The 24 transition effects. Bit k of a view's effect set enables effect k;
// the names below are the masks of those bits, so a set reads as
// EFFECT_FADE | EFFECT_WIPE_FROM_LEFT. Bits 24 to 31 name no effect: a
// transition that picks one runs its steps and draws nothing.
#pragma once

#include <cstdint>

#include "transition/transition_frame.h"

constexpr uint32_t EFFECT_FADE = 0x000001;
constexpr uint32_t EFFECT_SLIDE_FROM_LEFT = 0x000002;
constexpr uint32_t EFFECT_SLIDE_FROM_TOP = 0x000004;
constexpr uint32_t EFFECT_WIPE_FROM_LEFT = 0x000008;
constexpr uint32_t EFFECT_WIPE_FROM_RIGHT = 0x000010;
constexpr uint32_t EFFECT_WIPE_FROM_TOP = 0x000020;
constexpr uint32_t EFFECT_WIPE_FROM_BOTTOM = 0x000040;
constexpr uint32_t EFFECT_DOORS_CLOSE_H = 0x000080;
constexpr uint32_t EFFECT_DOORS_OPEN_H = 0x000100;
constexpr uint32_t EFFECT_DOORS_CLOSE_V = 0x000200;
constexpr uint32_t EFFECT_DOORS_OPEN_V = 0x000400;
constexpr uint32_t EFFECT_STRIPS = 0x000800;
constexpr uint32_t EFFECT_CORNER_TOP_RIGHT = 0x001000;
constexpr uint32_t EFFECT_CORNER_BOTTOM_RIGHT = 0x002000;
constexpr uint32_t EFFECT_CORNER_TOP_LEFT = 0x004000;
constexpr uint32_t EFFECT_CORNER_BOTTOM_LEFT = 0x008000;
constexpr uint32_t EFFECT_TILES_ROWS = 0x010000;
constexpr uint32_t EFFECT_TILES_COLUMNS = 0x020000;
constexpr uint32_t EFFECT_BLINDS_H = 0x040000;
constexpr uint32_t EFFECT_BLINDS_V = 0x080000;
constexpr uint32_t EFFECT_BOX_IN = 0x100000;
constexpr uint32_t EFFECT_BOX_OUT = 0x200000;
constexpr uint32_t EFFECT_FOUR_CORNERS = 0x400000;
constexpr uint32_t EFFECT_CROSS_OUT = 0x800000;

constexpr int EFFECT_COUNT = 24;
constexpr uint32_t EFFECT_ALL = (1u << EFFECT_COUNT) - 1;

// The step of effect `index` (its bit number), or null for bits 24 to 31.
EffectStep EffectStepFor(int index);

// ---- steps, one family a file ------------------------------------------------
void FadeStep(TransitionFrame* frame, int progress);
void SlideFromLeftStep(TransitionFrame* frame, int progress);
void SlideFromTopStep(TransitionFrame* frame, int progress);
void WipeFromLeftStep(TransitionFrame* frame, int progress);
void WipeFromRightStep(TransitionFrame* frame, int progress);
void WipeFromTopStep(TransitionFrame* frame, int progress);
void WipeFromBottomStep(TransitionFrame* frame, int progress);
void DoorsCloseHStep(TransitionFrame* frame, int progress);
void DoorsOpenHStep(TransitionFrame* frame, int progress);
void DoorsCloseVStep(TransitionFrame* frame, int progress);
void DoorsOpenVStep(TransitionFrame* frame, int progress);
void StripsStep(TransitionFrame* frame, int progress);
void CornerTopRightStep(TransitionFrame* frame, int progress);
void CornerBottomRightStep(TransitionFrame* frame, int progress);
void CornerTopLeftStep(TransitionFrame* frame, int progress);
void CornerBottomLeftStep(TransitionFrame* frame, int progress);
void TilesRowsStep(TransitionFrame* frame, int progress);
void TilesColumnsStep(TransitionFrame* frame, int progress);
void BlindsHStep(TransitionFrame* frame, int progress);
void BlindsVStep(TransitionFrame* frame, int progress);
void BoxInStep(TransitionFrame* frame, int progress);
void BoxOutStep(TransitionFrame* frame, int progress);
void FourCornersStep(TransitionFrame* frame, int progress);
void CrossOutStep(TransitionFrame* frame, int progress);
