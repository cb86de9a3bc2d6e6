// --effects help: every effect's name with what it looks like.
#pragma once

// One line a sentence for each of the 24 effects, in bit order.
extern const char* const EFFECT_DESCRIPTIONS[24];

void PrintEffectHelp();
