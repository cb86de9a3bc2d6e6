// The pause mark: while an auto-advancing show stands paused, the view shows
// a small sign in the corner opposite the caption, so that people watching
// know the show has not stopped by itself; the picture's pan or zoom holds
// where it stands meanwhile.
#pragma once

#include "slide_show.h"

// Shows or takes away the mark by what the show will do next: between
// changes, paused when the auto-advance timer is stopped; during a change,
// paused when the change will not arm the timer as it ends.
void SlideShowPauseMark(SlideShow* show);
