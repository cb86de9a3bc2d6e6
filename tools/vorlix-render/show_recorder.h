// Plays a show with the player's own code on a virtual screen of the
// chosen size and hands over the screen at each frame's moment of virtual
// time, from the first picture to the end of the show. Only the show's
// settings are adjusted before it starts, never the player: it advances by
// itself (with its delay, or the one asked for) and does not loop, so it
// runs through every picture once, in the order it would show them first.
#pragma once

#include <cstdint>
#include <functional>

#include "screen_frame.h"
#include "slide_show.h"

struct RecordSettings {
  int width = 1920;
  int height = 1080;
  uint32_t fps = 30;
  int delayMs = -1;  // -1: the show's own delay
};

struct RecordHooks {
  // Frame `index`, in order from 0, on the player's thread. False ends the
  // recording: the show is closed as a user closes it, and no frame follows.
  std::function<bool(uint64_t index, const ScreenFrame& frame)> frame;
  // A picture is on screen, `atMs` after the first; `shown` counts them.
  std::function<void(int shown, uint64_t atMs)> picture;
};

struct RecordResult {
  bool pictureShown = false;  // false: no picture of the show could be shown
  uint64_t lengthMs = 0;      // from the first picture to the end
  uint64_t frames = 0;
  int pictures = 0;
  bool stopped = false;       // the frame hook ended the recording
};

// The show settings that make a show run once through by itself, with no
// hint of the help key on its first picture.
void PrepareShowForRecording(SlideShow* show, int delayMs);

// The delay in seconds whose single-precision product with 1000, truncated,
// is exactly `ms`, as the player turns a delay into a timer.
float DelayForMilliseconds(int ms);

// Plays `show` (the record is the slideshow window's from here on) and
// returns when it ends.
RecordResult RecordShow(SlideShow* show, const RecordSettings& settings, const RecordHooks& hooks);
