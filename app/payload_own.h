// The player's start-up read: its own executable, opened by the module's file
// name, scanned from the end of its own image, with the music extracted.
#pragma once

#include "slide_show.h"

// Opens the running executable, reads its payload into the zero-filled
// `show` and extracts the music. Returns a PayloadResult code; on success
// `show->file` stays open for the whole show.
int PayloadReadOwn(SlideShow* show);
