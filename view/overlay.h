// What the view's owner lays over the picture besides the caption, for the
// people watching: a panel of text in the middle (two columns a line, split
// at a tab), a one-line hint, and the pause mark, a small sign in a corner.
// Each sits away from the caption: the hint in the row of the view the
// caption does not use, the mark in the corner opposite the caption's place.
// They are drawn last, over the caption, in the owner's font and the
// caption style's colours, and never enter a frame: a transition draws over
// them and the repaint after it brings them back.
#pragma once

#include <cstdint>
#include <string>

#include "view/caption_style.h"
#include "windows.h"

struct ViewOverlay {
  std::string panel;  // lines separated by '\n', columns by '\t'; empty: none
  std::string hint;   // one line; empty: none
  int32_t pauseMark = 0;
  HFONT font = nullptr;                  // borrowed; null: the context's font
  const CaptionStyle* style = nullptr;   // borrowed; null: white on black, caption at the bottom
};

// The colours the overlay is drawn in: the caption's text on the caption's
// background, unless the two are too close to read, then white on black.
struct OverlayColours {
  COLORREF text;
  COLORREF fill;
};
OverlayColours OverlayColoursOf(const CaptionStyle* style);

// The pause mark's square in a client area of width x height: its side a
// twenty-fourth of the shorter side (12 to 64 pixels), a third of that away
// from the edges, in the corner opposite caption position `position`
// (0..8 as for the caption; a caption in the middle row or column counts as
// the top, or the left, so that the mark goes to the bottom or the right).
RECT PauseMarkRect(int width, int height, int position);

// The row of the view a hint goes in for caption position `position`: 0 the
// top, 2 the bottom. A caption in the top row puts it at the bottom;
// anywhere else, at the top.
int HintRow(int position);

// The areas the overlay covers in the window `dc` draws into: the union of
// the parts shown, or an empty rectangle when none is.
RECT OverlayBounds(HDC dc, const ViewOverlay& overlay);
// Draws the parts shown into the client area of the window `dc` draws into.
void DrawOverlay(HDC dc, const ViewOverlay& overlay);
