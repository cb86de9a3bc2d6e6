// The caption: one piece of text drawn over the picture at one of nine fixed
// places of the window's visible client area (inside its scroll bars), in
// the font and colours of a CaptionStyle. These operations keep no state;
// each leaves the device context's font as it found it.
#pragma once

#include "view/caption_style.h"
#include "windows.h"

// The logical font of a style: its height, weight 700 or 400, italic, and the
// face name cut to what lfFaceName holds.
LOGFONTA CaptionLogFont(const CaptionStyle& style);
// The caption font; the caller owns and deletes it.
HFONT CreateCaptionFont(const CaptionStyle* style);
// Places a measured text extent in an area of areaWidth x areaHeight from
// (0, 0) by position code 0..8 (top left ... bottom right, row by row; any
// other code is top left). Halves truncate toward zero.
RECT PlaceCaptionInArea(int areaWidth, int areaHeight, const RECT& measured, int position);
// The same in the client area of the window the context draws into, which
// excludes its scroll bars; a context of no window (a memory context) uses
// the device's full size (HORZRES x VERTRES).
void PlaceCaption(HDC dc, const RECT* measured, RECT* placed, const CaptionStyle* style);
// The area the caption covers, grown by one pixel on every side.
void CaptionBounds(HDC dc, RECT* bounds, const char* text, HFONT font, const CaptionStyle* style);
void DrawCaption(HDC dc, const char* text, HFONT font, const CaptionStyle* style);
