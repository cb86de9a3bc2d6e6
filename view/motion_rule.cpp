// The rule of pan and zoom; see the header.
#include "view/motion_rule.h"

namespace {

struct Ends {
  MotionRect start, end;
};

// The start and end rectangles of a motion of a w x h picture.
Ends EndsOf(uint32_t kind, double w, double h) {
  // Dividing both sides by the same factor keeps the picture's proportions. A 1120 x 560 picture
  // gives an inner size of 1000 x 500, with 120 x 60 of room, so the centred one lies at 60, 30.
  const double iw = w / MOTION_SCALE, ih = h / MOTION_SCALE;
  const double roomX = w - iw, roomY = h - ih;  // where the inner rectangle may lie
  const MotionRect whole{0, 0, w, h}, centred{roomX / 2, roomY / 2, iw, ih};
  switch (kind) {
    case MOTION_ZOOM_IN: return Ends{whole, centred};
    case MOTION_ZOOM_OUT: return Ends{centred, whole};
    case MOTION_PAN_LEFT: return Ends{MotionRect{roomX, roomY / 2, iw, ih}, MotionRect{0, roomY / 2, iw, ih}};
    case MOTION_PAN_RIGHT: return Ends{MotionRect{0, roomY / 2, iw, ih}, MotionRect{roomX, roomY / 2, iw, ih}};
    case MOTION_PAN_UP: return Ends{MotionRect{roomX / 2, roomY, iw, ih}, MotionRect{roomX / 2, 0, iw, ih}};
    case MOTION_PAN_DOWN: return Ends{MotionRect{roomX / 2, 0, iw, ih}, MotionRect{roomX / 2, roomY, iw, ih}};
    default: return Ends{whole, whole};
  }
}

// Equal ends give exactly a, so a pan's size never wavers.
double Between(double a, double b, double s) { return a + (b - a) * s; }

}  // namespace

double MotionEase(double progress) {
  // Without the clamp the cubic would turn back past the end: p = 1.5 gives 0.
  const double p = progress > 0 ? (progress < 1 ? progress : 1) : 0;
  return p * p * (3 - 2 * p);
}

// A new kind goes before MOTION_COUNT and needs its own case in EndsOf.
bool MotionMoves(uint32_t kind) { return kind > MOTION_NONE && kind < MOTION_COUNT; }

MotionRect MotionSourceRect(uint32_t kind, int32_t width, int32_t height, double progress) {
  const double w = width > 0 ? width : 0, h = height > 0 ? height : 0;
  // Negative sides count as 0 by now: -5 x 100 gives 0 x 100.
  if (!MotionMoves(kind) || w == 0 || h == 0) return MotionRect{0, 0, w, h};
  const Ends ends = EndsOf(kind, w, h);
  const double s = MotionEase(progress);
  // Zooming into 1120 x 560 at progress 0.25, s is 0.15625, left 9.375 and width 1101.25.
  return MotionRect{Between(ends.start.x, ends.end.x, s), Between(ends.start.y, ends.end.y, s),
                    Between(ends.start.width, ends.end.width, s), Between(ends.start.height, ends.end.height, s)};
}
