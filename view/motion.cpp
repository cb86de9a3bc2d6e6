// Pan and zoom in the view; see the header. Progress is measured on the tick
// count from the moment the frame is installed, less the time held, so a
// slow step never slows the motion down (it only skips positions), and the
// tick count rising means the picture never moves back.
#include "view/motion.h"

#include <cmath>
#include <cstdlib>

#include "display/bilinear_rect.h"
#include "display/motion_source.h"
#include "view/cbmp.h"
#include "view/motion_rule.h"

namespace {

bool DeepScreen(HWND window) {
  HDC dc = GetDC(window);
  if (!dc) return false;
  const int depth = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(window, dc);
  return depth > 8;
}

void StopTimer(CBmp* view) {
  if (view->motion.timerOn) KillTimer(view->hwnd, VIEW_MOTION_TIMER);
  view->motion.timerOn = 0;
}

void RunTimer(CBmp* view) {
  if (view->motion.timerOn) return;
  view->motion.timerOn = SetTimer(view->hwnd, VIEW_MOTION_TIMER, view->motion.intervalMs, nullptr) != 0;
}

// Keeps the steps to at most half the time between them. The tick count is
// coarse (whole milliseconds, or a system tick), so the mean of many steps
// decides, not one.
void Pace(CBmp* view, DWORD cost) {
  ViewMotion& motion = view->motion;
  motion.stepCost16 = (motion.stepCost16 * 7 + cost * 16) / 8;
  UINT interval = UINT(motion.stepCost16 / 8);  // twice the mean
  if (interval < VIEW_MOTION_STEP_MS) interval = VIEW_MOTION_STEP_MS;
  if (interval == motion.intervalMs || !motion.timerOn) return;
  motion.intervalMs = interval;
  SetTimer(view->hwnd, VIEW_MOTION_TIMER, interval, nullptr);  // replaces the running one
}

void ReleaseSource(ViewMotion* motion) {
  if (motion->source) {
    if (motion->source->handle) DeleteObject(motion->source->handle);
    std::free(motion->source);
  }
  motion->source = nullptr;
  motion->target = nullptr;
  motion->started = 0;
}

// Whether the rectangle at `progress` puts any edge of the picture at least
// 1/128 of a frame pixel away from where the last drawing put it.
bool Moves(const ViewMotion& motion, const DisplayBitmap* frame, double progress) {
  const MotionRect r = MotionSourceRect(motion.kind, motion.pictureWidth, motion.pictureHeight, progress);
  const double edges[4] = {r.x, r.y, r.x + r.width, r.y + r.height};
  const double scale[2] = {frame->width / r.width, frame->height / r.height};
  for (int i = 0; i < 4; ++i)
    if (std::fabs(edges[i] - motion.drawn[i]) * scale[i % 2] >= 1.0 / 128) return true;
  return false;
}

// Draws the target frame at `progress` of the motion.
void Draw(ViewMotion* motion, DisplayBitmap* frame, double progress) {
  const MotionRect rect = MotionSourceRect(motion->kind, motion->pictureWidth, motion->pictureHeight, progress);
  motion->drawn[0] = rect.x, motion->drawn[1] = rect.y;
  motion->drawn[2] = rect.x + rect.width, motion->drawn[3] = rect.y + rect.height;
  const double sx = double(motion->source->width) / motion->pictureWidth;
  const double sy = double(motion->source->height) / motion->pictureHeight;
  GdiFlush();  // the drawing services are done with the frame before its bytes change
  BilinearStretch(PixelRowsOf(motion->source), rect.x * sx, rect.y * sy, rect.width * sx, rect.height * sy,
                  PixelRowsOf(frame));
  motion->drawnProgress = progress;
}

double Progress(const ViewMotion& motion, DWORD now) {
  const DWORD elapsed = now - motion.startTick;
  return elapsed >= motion.durationMs ? 1.0 : double(elapsed) / motion.durationMs;
}

void Repaint(CBmp* view) {
  const DisplayBitmap* frame = view->frame;
  const RECT shown{-view->scrollX, -view->scrollY, -view->scrollX + frame->width, -view->scrollY + frame->height};
  InvalidateRect(view->hwnd, &shown, FALSE);
}

}  // namespace

bool ViewMotionWanted(const CBmp* view) {
  return MotionMoves(view->motion.nextKind) && view->motion.nextMs > 0 && DeepScreen(view->hwnd);
}

bool ViewMotionPrepare(CBmp* view, DisplayBitmap* frame, const Bitmap* picture) {
  ViewMotion& motion = view->motion;
  const bool wanted = ViewMotionWanted(view);
  const uint32_t kind = motion.nextKind, ms = motion.nextMs;
  motion.nextKind = 0;
  motion.nextMs = 0;
  ViewMotionStop(view);
  if (!wanted || !frame || !picture || !PixelRowsOf(frame).top) return false;
  int32_t width = 0, height = 0;
  MotionSourceSize(picture->width, picture->height, frame->width, frame->height, MOTION_SCALE, &width, &height);
  motion.source = MotionSourceBuild(view->hwnd, picture, width, height, view->gamma);
  if (!motion.source) return false;
  motion.kind = kind;
  motion.durationMs = ms;
  motion.pictureWidth = picture->width;
  motion.pictureHeight = picture->height;
  motion.target = frame;
  Draw(&motion, frame, 0);
  return true;
}

void ViewMotionStart(CBmp* view) {
  ViewMotion& motion = view->motion;
  if (!motion.source || motion.started) return;
  if (view->frame != motion.target) {
    ViewMotionStop(view);  // another frame took its place meanwhile
    return;
  }
  motion.started = 1;
  motion.startTick = GetTickCount();
  motion.heldTick = motion.startTick;
  if (!motion.held) RunTimer(view);
}

void ViewMotionStop(CBmp* view) {
  StopTimer(view);
  ReleaseSource(&view->motion);
}

void ViewMotionStep(CBmp* view) {
  ViewMotion& motion = view->motion;
  if (!motion.source || !motion.started || view->frame != motion.target || motion.held) {
    // Nothing to move: a stray tick, or the frame was replaced without a word.
    if (view->frame != motion.target) ReleaseSource(&motion);
    StopTimer(view);
    return;
  }
  const DWORD now = GetTickCount();
  const double progress = Progress(motion, now);
  if (progress > motion.drawnProgress && (progress >= 1 || Moves(motion, view->frame, progress))) {
    Draw(&motion, view->frame, progress);
    Repaint(view);
    UpdateWindow(view->hwnd);  // painted now, so that the step's cost is known
  }
  if (progress >= 1) {
    ViewMotionStop(view);  // the last position stays on screen
    return;
  }
  Pace(view, GetTickCount() - now);
}

void ViewMotionHold(CBmp* view, int hold) {
  ViewMotion& motion = view->motion;
  if ((hold != 0) == (motion.held != 0)) return;
  motion.held = hold ? 1 : 0;
  const DWORD now = GetTickCount();
  if (hold) {
    motion.heldTick = now;
    StopTimer(view);
    return;
  }
  if (!motion.source || !motion.started) return;
  motion.startTick += now - motion.heldTick;
  RunTimer(view);
}
