// The shuffled order of a show: which entry is shown at each position.
#pragma once

#include "slide_show.h"

// Builds (or, at a wrap, rebuilds in place) `show->order` when the show
// shuffles, and sets `orderPos` to 0; does nothing otherwise. `shownNext`
// is the position a rebuild is entered at (0 going forward, the last going
// back): the entry on screen never lands there.
void SlideShuffle(SlideShow* show, int32_t shownNext = 0);
