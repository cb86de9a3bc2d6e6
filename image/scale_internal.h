// Pieces the resampling paths share: checking a source record, reading grey
// levels, creating the result record and handing it over, and the area
// reduction itself, which the colour and the 1-bit paths feed with rows of
// channel values.
#pragma once

#include <cstdint>

#include "image/bitmap.h"
#include "image/scale.h"

// A record the resamplers can read without running past its buffer: pixels,
// a size of at least 1 x 1, and a layout that agrees with its type.
bool ScaleSourceUsable(const Bitmap* source);

// The 0-255 value of each grey level byte: byte x 255 / (colourCount - 1),
// which is the byte itself for 256 levels.
void ScaleGreyLevels(int16_t colourCount, uint8_t levels[256]);

// BitmapCreate with the source's alignment, then the source's colour count,
// key index, flags and resolutions. IMG_NO_MEMORY when the pixels cannot be had.
uint16_t ScaleCreateResult(Bitmap* result, uint16_t type, const Bitmap* source, int32_t width, int32_t height);

// Writes a finished result to the destination, or over the source (whose
// pixels are released) when there is none. Returns IMG_OK.
uint16_t ScaleDeliverResult(Bitmap* source, Bitmap* destination, Bitmap* result);

// Rows of `channels` values per column for the area reduction: `rowAt` gives
// source row y (0 .. rows - 1) as `columns` columns; the pointer stays valid
// until the next call.
struct AreaRows {
  int32_t columns;
  int32_t rows;
  int channels;
  const uint8_t* (*rowAt)(void* self, int32_t y);
  void* self;
};

// Averages `rows` into `result` (already created, with `channels` bytes a
// pixel) with ratios xr, yr above 1. Returns IMG_OK, IMG_NO_MEMORY (working
// rows) or IMG_CANCELLED; the caller owns and releases the result either way.
uint16_t AreaReduce(const AreaRows& rows, double xr, double yr, Bitmap* result, ScaleProgress progress,
                    void* context);
