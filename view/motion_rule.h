// The rule of pan and zoom: which part of a picture is on screen at each
// moment of its display time. It is the one statement of the motion; the
// view's frames, the tests and the tools all follow it.
//
// The visible part always has the picture's own proportions, so it fills the
// box the still picture would fill (fitted to the view, or at its own size)
// and the motion never changes where the picture sits on screen or how the
// background around it looks; that is why the view's size takes no part in
// the rule. It moves from a start rectangle to an end rectangle of the
// picture; "inner" is the picture's width and height divided by MOTION_SCALE:
//   zoom in   from the whole picture to the inner size, centred;
//   zoom out  from the inner size, centred, to the whole picture;
//   pans      the inner size throughout, centred across the direction of
//             travel, from one edge of the picture to the other: pan left
//             ends at the picture's left edge, pan right at its right edge,
//             pan up at its top, pan down at its bottom. The travel is
//             1 - 1 / MOTION_SCALE of the picture, about a tenth.
// Between them each of left, top, width and height goes linearly with the
// eased progress s = p^2 (3 - 2p) of the progress p (0 at the start of the
// display time, 1 at its end): s starts and ends at rest and rises
// monotonically, so the motion sets off and comes to a halt gently and never
// turns back.
#pragma once

#include <cstdint>

// Motions of a picture while it is on screen, as the show stores them.
enum : uint32_t {
  MOTION_NONE = 0,
  MOTION_ZOOM_IN = 1,
  MOTION_ZOOM_OUT = 2,
  MOTION_PAN_LEFT = 3,  // the visible part travels towards the picture's left edge
  MOTION_PAN_RIGHT = 4,
  MOTION_PAN_UP = 5,
  MOTION_PAN_DOWN = 6,
  MOTION_COUNT = 7,
};

// The largest scale of the visible part against the still picture.
constexpr double MOTION_SCALE = 1.12;

// A rectangle of the picture in pixels, left and top from its top-left
// corner, as real numbers: positions between pixels are kept.
struct MotionRect {
  double x, y, width, height;
};

// The eased progress s for progress p; p outside 0..1 counts as its nearer end.
double MotionEase(double progress);

// The part of a picture of `width` x `height` pixels shown at `progress` of
// the motion. An unknown kind, MOTION_NONE or a picture without pixels gives
// the whole picture.
MotionRect MotionSourceRect(uint32_t kind, int32_t width, int32_t height, double progress);

// Whether `kind` moves the picture at all.
bool MotionMoves(uint32_t kind);
