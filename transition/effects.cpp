// The effect table: one step function per bit of the effect set, in bit
// order, so that the engine's round-robin choice is an index into it.
#include "transition/effects.h"

namespace {

constexpr EffectStep kSteps[EFFECT_COUNT] = {
    FadeStep,           SlideFromLeftStep,     SlideFromTopStep,  WipeFromLeftStep,   WipeFromRightStep,
    WipeFromTopStep,    WipeFromBottomStep,    DoorsCloseHStep,   DoorsOpenHStep,     DoorsCloseVStep,
    DoorsOpenVStep,     StripsStep,            CornerTopRightStep, CornerBottomRightStep, CornerTopLeftStep,
    CornerBottomLeftStep, TilesRowsStep,       TilesColumnsStep,  BlindsHStep,        BlindsVStep,
    BoxInStep,          BoxOutStep,            FourCornersStep,   CrossOutStep,
};

}  // namespace

EffectStep EffectStepFor(int index) { return index >= 0 && index < EFFECT_COUNT ? kSteps[index] : nullptr; }
