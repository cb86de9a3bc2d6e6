// The state of one running transition, handed to every step of its effect:
// where each step draws (the view's window DC), what it copies from (a memory
// DC holding the source frame) and the geometry the effects' rules are
// written in. The engine fills it once per transition; only the previous
// progress changes from step to step.
#pragma once

#include <cstdint>

#include "display/device_bitmap.h"
#include "windows.h"

struct TransitionFrame {
  HWND window;               // the view's window
  HDC sourceDc;              // memory DC with the source frame; null for the fade
  HDC windowDc;              // the view's window DC, where every step draws
  DisplayBitmap* composed;   // the composed frame; null for the two slides
  int32_t clientWidth;
  int32_t clientHeight;
  HBRUSH backgroundBrush;
  COLORREF backgroundColour;
  int32_t previousProgress;  // progress drawn by the previous step; 0 before the first
  int32_t x;                 // client position of the source frame's top-left corner
  int32_t y;
  int32_t w;                 // source frame size
  int32_t h;
  int32_t unionLeft;         // bounding rectangle of the source and the old frame
  int32_t unionTop;
  int32_t unionRight;
  int32_t unionBottom;
  DisplayBitmap* fadeOld;  // only for the fade: the old picture, loaded once, mixed from
};

// One step of an effect: draws what `progress` (0 to 100) adds to the
// picture drawn up to the frame's previous progress.
typedef void (*EffectStep)(TransitionFrame* frame, int progress);
