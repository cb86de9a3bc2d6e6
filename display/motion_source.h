// The picture a moving frame is drawn from: the decoded picture smoothed once
// (the drawing services' HALFTONE stretch, as frame-mode stills are) to about
// the largest size the motion shows it at, with the gamma applied. Each step
// of the motion then only resamples a rectangle of it at a scale near 1,
// which is cheap and keeps the detail a still frame has.
#pragma once

#include <cstdint>

#include "display/device_bitmap.h"
#include "image/bitmap.h"
#include "windows.h"

// The size of the source for a frame of frameWidth x frameHeight showing a
// picture of pictureWidth x pictureHeight at up to `scale` times: the frame's
// size times the scale, rounded up, and never larger than the picture (whose
// own pixels hold no more detail).
void MotionSourceSize(int32_t pictureWidth, int32_t pictureHeight, int32_t frameWidth, int32_t frameHeight,
                      double scale, int32_t* width, int32_t* height);

// A new 32-bit (blue, green, red, spare) bottom-up DIB section of width x
// height holding the whole picture (grey or blue-green-red, rows in either order) smoothed to that
// size, gamma applied above 0.01; null when the picture cannot be drawn or
// no section can be made. The picture is read, never changed or released.
DisplayBitmap* MotionSourceBuild(HWND window, const Bitmap* picture, int32_t width, int32_t height, float gamma);
