// The caption's look: face, size, weight, colours and place on the screen.
// A show carries one; the font builder and the view only read it, and the
// view keeps a pointer to its owner's copy rather than a copy of its own.
#pragma once

#include <cstdint>

#include "windows.h"

struct CaptionStyle {
  char faceName[64];       // NUL-terminated
  int32_t height;          // logical-font height: negative = character height in pixels
  int32_t bold;            // nonzero: weight 700
  int32_t italic;          // nonzero: italic
  COLORREF textColour;
  int32_t transparent;     // nonzero: no box behind the text
  COLORREF backgroundColour;
  int32_t position;        // 0..8, see PlaceCaption
};
