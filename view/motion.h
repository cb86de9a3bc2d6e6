// Pan and zoom in the view: while a frame is on screen, the part of its
// picture it shows moves by the rule of view/motion_rule.h over the
// picture's display time. The view keeps the picture, smoothed once to about
// the largest size shown (display/motion_source.h), and each step redraws its
// frame from it (display/bilinear_rect.h) and repaints: the frame stays the
// one thing painting and transitions read, so the caption and the overlay
// stay still on top of the moving picture, and a transition away starts from
// the frame as it stands.
//
// The owner names the motion of the next picture before handing it over
// (CBmpSetMotion); the new frame is then drawn at the motion's start, so a
// transition into it ends exactly where the motion begins, and the motion
// starts once the frame is installed. Any new picture stops the motion of
// the one before where it stands. Steps come from a view timer, at most one
// every VIEW_MOTION_STEP_MS and none once the motion has reached its end or
// while the owner holds it; a timer message is the queue's last in line, so
// keys and clicks always come first. A step that would move the picture by
// less than the resampler resolves (1/128 of a pixel: a very long display
// time, or the eased ends) draws nothing. Where steps are slow (a large screen, a
// slow machine) the timer is slowed so that they take at most half the
// time: the motion then moves in fewer, larger steps at the same pace. On palette screens there is no motion:
// each step would be dithered anew and shimmer.
#pragma once

#include <cstdint>

#include "display/device_bitmap.h"
#include "image/bitmap.h"
#include "windows.h"

class CBmp;

constexpr UINT_PTR VIEW_MOTION_TIMER = 1002;
constexpr UINT VIEW_MOTION_STEP_MS = 15;

// The motion state of one view, part of the view object.
struct ViewMotion {
  // Asked for the next picture handed to the view.
  uint32_t nextKind = 0;
  uint32_t nextMs = 0;
  // The motion of the frame on screen; no source once it is over.
  uint32_t kind = 0;
  uint32_t durationMs = 0;
  int32_t pictureWidth = 0;
  int32_t pictureHeight = 0;
  DisplayBitmap* source = nullptr;
  const DisplayBitmap* target = nullptr;  // the frame it draws into
  int32_t started = 0;
  DWORD startTick = 0;
  // Held by the owner (a paused show); kept from one picture to the next.
  int32_t held = 0;
  DWORD heldTick = 0;
  int32_t timerOn = 0;
  UINT intervalMs = VIEW_MOTION_STEP_MS;
  DWORD stepCost16 = 0;  // a running mean of the steps' cost, in 1/16 ms
  double drawnProgress = 0;
  double drawn[4] = {};  // the rectangle drawn last: left, top, right, bottom of the picture
};

// Whether the next picture handed over moves: a motion is asked for, it has
// a time, and the screen is deeper than 8 bits.
bool ViewMotionWanted(const CBmp* view);
// Readies the motion asked for on `frame`, just built for `picture` (a 24-bit
// frame), and draws the frame at the motion's start. Takes back the request
// either way. Returns false, leaving the frame as built, when there is no
// motion to run.
bool ViewMotionPrepare(CBmp* view, DisplayBitmap* frame, const Bitmap* picture);
// Starts the readied motion once its frame is the view's frame.
void ViewMotionStart(CBmp* view);
// Stops the motion where it stands and releases its source.
void ViewMotionStop(CBmp* view);
// One step: the view's motion timer.
void ViewMotionStep(CBmp* view);
// Holds the motion (nonzero) or lets it go on from where it was held.
void ViewMotionHold(CBmp* view, int hold);
