// Scrolling and the keyboard query. The scroll bars move the image while the
// caption, fixed in the window, is kept out of the way of the shifted pixels;
// the view handles no keys itself but asks its owner whether it wants them.
#pragma once

#include <cstdint>

#include "view/cbmp.h"

// The offset a scroll request asks for, clamped to 0 ... maxScroll; -1 for
// requests that move nothing (SB_ENDSCROLL and above). A page of 0 counts as 10.
int32_t ScrollTarget(int request, int32_t offset, int32_t page, int32_t lineStep, int32_t thumb, int32_t maxScroll);

// WM_HSCROLL (bar SB_HORZ) or WM_VSCROLL (SB_VERT) with the request code and
// the thumb position.
void ViewScroll(CBmp* view, int bar, int request, int thumb);
// Paints the caption's area at once, with the caption left out when `hide`.
void RepaintCaptionArea(CBmp* view, bool hide);
// WM_GETDLGCODE: DLGC_WANTALLKEYS when the owner's callback answers nonzero.
LRESULT ViewDialogCode(CBmp* view, LPARAM examined);
