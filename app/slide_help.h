// Help for the people watching a show, who did not make it and have read no
// manual: F1, '?' or 'h' opens a panel over the picture that lists what the
// keys, the wheel, the clicks (and, where the screen is touched, taps) do;
// the next key, click or wheel turn closes it and does nothing else. The
// first picture of a show shows a one-line hint for a few seconds, unless
// the show was made without it or is started by a program (the video
// renderer, the tests) that turns it off.
//
// The panel and the hint are drawn by the view's overlay in a font of the
// caption's face, sized for the screen.
#pragma once

#include <string>

#include "slide_show.h"
#include "windows.h"

// How long the hint stays on the first picture.
constexpr int SLIDE_HINT_MS = 5000;
// The hint's text, Windows-1252 as every text of the show ("\xB7" is a middle dot).
constexpr char SLIDE_HINT_TEXT[] = "F1 or ? for help \xB7 Esc to end";

// The panel's text for this show: one line a thing, a tab between what is
// pressed and what it does. Space's line follows the show's auto-advance;
// the caption key is listed only where captions are shown (full screen);
// the tap lines only when `touch`.
std::string SlideHelpText(const SlideShow* show, bool touch);

// The overlay font for the screen's height: the caption's face, regular,
// between 16 and 40 pixels high (a fortieth of the screen).
HFONT SlideHelpCreateFont(const CaptionStyle* style, int screenHeight);

// Creation and destruction of the slideshow window: the font and the view's
// overlay look; nothing is shown yet.
void SlideHelpStart(SlideShow* show);
void SlideHelpStop(SlideShow* show);

// Input, asked before the show's own handling; true when the help took it
// (opened or closed the panel) and nothing else may happen.
bool SlideHelpTakesKey(HWND window, SlideShow* show, WPARAM key);
bool SlideHelpTakesChar(SlideShow* show, WPARAM character);
bool SlideHelpTakesWheel(SlideShow* show);
bool SlideHelpTakesNotice(SlideShow* show, int32_t code);

// After a picture change has put a picture on screen: the first one gets
// the hint (when the show has it), any later one takes it away.
void SlideHelpAfterChange(SlideShow* show);
