// The caption's lines in the area it is seen in: a camera's description is
// often wider than the screen, and drawn as one line it would run off both
// edges. The wrapped text is an ordinary text with line breaks, measured
// and drawn by DrawTextA as any caption is.
#pragma once

#include <string>

#include "windows.h"

// The text as it is drawn, with the font selected into `dc`, in a space of
// maxWidth x maxHeight pixels: tabs become spaces; a text wider than
// maxWidth is broken into lines at spaces (a word longer than a line
// between its characters); one taller than maxHeight keeps the lines that
// fit whole (at least one). A text that fits comes back unchanged but for
// its tabs, so it is drawn exactly as before.
std::string WrapCaption(HDC dc, const char* text, int maxWidth, int maxHeight);
