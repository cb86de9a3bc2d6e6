// The shuffled order of a show: which entry is shown at each position.
#pragma once

#include "slide_show.h"

// Builds (or, at a wrap, rebuilds in place) `show->order` when the show
// shuffles, and sets `orderPos` to 0; does nothing otherwise.
void SlideShuffle(SlideShow* show);
