// Frames: the picture pre-rendered at the size it is shown, which the view
// paints and transitions animate. FrameBuild fits a picture larger than the
// area it is shown in (or any picture when the view fits to the window) to
// that area with its proportions kept; in frame mode the fitted picture is
// smoothed by a halftone stretch into a 24-bit section, otherwise it goes
// through DeviceBitmapCreate.
#pragma once

#include <cstdint>

#include "display/device_bitmap.h"
#include "image/bitmap.h"
#include "windows.h"

// What FrameBuild reads of the view.
struct FrameView {
  HWND window;
  int fitWindow;  // nonzero when the view's fit mode is FitWindow
  int frameMode;  // the view's frame-mode flag
  float gamma;
  // The area the frame is shown in: the view's client area as it would be
  // without scroll bars. A side of 0 or less stands for the screen's.
  int areaWidth = 0;
  int areaHeight = 0;
};

// The size a picture of pw x ph gets in an area of sw x sh. Returns 1 and the
// fitted size when the picture is wider or taller than the area or
// `fitWindow` is set; else 0 (the picture keeps its size). Integer arithmetic
// with truncated quotients: height = sh, width = sh x pw / ph, and when that
// is wider than the area width = sw, height = sw x ph / pw (at least 1).
int FrameFitSize(int pw, int ph, int sw, int sh, int fitWindow, int* width, int* height);

// Draws the source rectangle of the picture (taken as bottom-up rows) stretched
// over the whole 24-bit frame with the raster operation, smoothing when
// `halftone` is set, then applies the gamma (above 0.01) to the frame's bytes.
// Pictures whose rows are not DIB rows (a multiple of 4 bytes) are not drawn.
void FrameStretch(DisplayBitmap* frame, const Bitmap* bitmap, int sx, int sy, int sw, int sh, float gamma, DWORD rop,
                  int halftone);

// ---- frames made ahead, off the interface thread

// The screen's facts a frame depends on, read on the interface thread.
struct FrameScreen {
  int width, height, depth;
};
FrameScreen FrameScreenOf(HWND window);

// A frame made ahead for a picture (FrameBuildAhead), handed along with that
// picture, and the facts and screen it was made with. `frame` is owned.
struct FramePrepared {
  DisplayBitmap* frame;
  FrameView view;
  FrameScreen screen;
};
// Deletes the prepared frame, if any, and leaves none.
void FramePreparedRelease(FramePrepared* prepared);

// A new frame for the picture, or null when the record cannot be allocated.
// With `owns` set the picture is destroyed afterwards whatever the outcome
// (pixels freed, then the record, which must come from malloc or calloc).
// When the picture cannot be shown or no DIB section can be made the frame
// has no handle and a size of 0 x 0. `prepared`, when given, is the frame
// made ahead for this very picture: it is the result when it was made with
// the same facts and screen, and is deleted otherwise; either way it is
// used up (left without a frame).
DisplayBitmap* FrameBuild(const FrameView* view, Bitmap* bitmap, int owns, FramePrepared* prepared = nullptr);

// The frame FrameBuild would make for the picture with these facts, made
// without the window system or the screen, so any thread may call it:
// frame-mode pictures fitted to the screen (smoothed), and colour pictures
// shown at their own size on displays deeper than 8 bits. For any other, and
// on failure, null. `compatible` is a memory DC made on the interface thread
// (CreateCompatibleDC of none), left to this call while it runs; drawing goes
// through a DC compatible with it. The picture is not released.
DisplayBitmap* FrameBuildAhead(const FrameView* view, const FrameScreen& screen, const Bitmap* bitmap,
                               HDC compatible);

