/*
 * Prints the effects' help by walking two tables with one index: the name and mask bit come from
 * EFFECT_NAMES, the sentence beside them from EFFECT_DESCRIPTIONS.
 */
#include "effect_help.h"

#include <cstdio>

#include "show_settings.h"

// Entry i describes EFFECT_NAMES[i], so an effect moved or inserted in one table must move in the
// other too, or the help shows it with another effect's sentence.
const char* const EFFECT_DESCRIPTIONS[24] = {
    "the new picture fades in over the old one",
    "the new picture slides in from the left edge",
    "the new picture slides in from the top edge",
    "the new picture is uncovered from left to right",
    "the new picture is uncovered from right to left",
    "the new picture is uncovered from top to bottom",
    "the new picture is uncovered from bottom to top",
    "two doors close from the left and right edges to the middle",
    "two doors open from the middle to the left and right edges",
    "two doors close from the top and bottom edges to the middle",
    "two doors open from the middle to the top and bottom edges",
    "horizontal strips slide in, alternately from the right and the left",
    "a rectangle grows from the top right corner",
    "a rectangle grows from the bottom right corner",
    "a rectangle grows from the top left corner",
    "a rectangle grows from the bottom left corner",
    "square tiles appear one by one, row by row",
    "square tiles appear one by one, column by column",
    "horizontal blinds: one line in every hundred at a time",
    "vertical blinds: one column in every hundred at a time",
    "a frame closes in from the four edges to the centre",
    "a box grows from the centre to the edges",
    "rectangles grow from the four corners to the centre",
    "a cross grows from the centre to the edges",
};

void PrintEffectHelp() {
  printf("Transition effects (--effects NAME,NAME,... or all, none, or a mask of these bits):\n\n");
  // The bound is the name table's count while the descriptions are fixed at 24, so that count must
  // not exceed 24.
  for (int i = 0; i < EFFECT_NAME_COUNT; ++i) {
    // Six hex digits hold exactly 24 bits: the lowest prints as 0x000001, the highest as 0x800000.
    printf("  %-20s 0x%06X  %s\n", EFFECT_NAMES[i].name, EFFECT_NAMES[i].bit, EFFECT_DESCRIPTIONS[i]);
  }
  printf("\nThe show takes the enabled effects in turn, one for each change of picture.\n");
}
