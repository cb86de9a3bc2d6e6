// Smooth resampling of a Bitmap to an exact size: bilinear interpolation
// whenever the picture is not made smaller in both directions, area averaging
// when it is, and two area variants of their own for 1-bit pictures, which
// cannot be enlarged. The view's background smoothing is the one client.
#pragma once

#include <cstdint>

#include "image/bitmap.h"

// Called before the resampler works on a row; a nonzero return stops the work
// and ScaleBitmap returns IMG_CANCELLED with nothing kept.
using ScaleProgress = int (*)(int row, int rows, void* context);

// Makes a `width` x `height` copy of `source`. With a `destination` the result
// is written there and the source stays as it was; with none the source's
// pixels are released and the source record becomes the result. A failure
// leaves both untouched. Returns IMG_OK, IMG_BAD_SIZE, IMG_NO_MEMORY or
// IMG_CANCELLED.
uint16_t ScaleBitmap(Bitmap* source, Bitmap* destination, int32_t width, int32_t height, ScaleProgress progress,
                     void* context);

// The paths behind ScaleBitmap, which picks among them; callable directly for
// tests. Each returns and delivers its result as ScaleBitmap does.

// Bilinear interpolation; reports (result row, result height).
uint16_t ScaleBilinear(Bitmap* source, Bitmap* destination, int32_t width, int32_t height, ScaleProgress progress,
                       void* context);
// Area averaging, only for a target strictly smaller in both directions;
// `paletteResultType` is the result type for BITMAP_INDEXED sources. Reports
// (source row, source height).
uint16_t ReduceArea(Bitmap* source, Bitmap* destination, int32_t width, int32_t height, uint16_t paletteResultType,
                    ScaleProgress progress, void* context);
// Area averaging of a BITMAP_MONO picture into BITMAP_GREY, by pixels; hands
// reductions of ten or more source pixels a column to ReduceMonoCoarse.
uint16_t ReduceMono(Bitmap* source, Bitmap* destination, int32_t width, int32_t height);
// Area averaging of a BITMAP_MONO picture by whole bytes of eight pixels.
uint16_t ReduceMonoCoarse(Bitmap* source, Bitmap* destination, int32_t width, int32_t height);
