// Bilinear interpolation, used whenever the target is not smaller than the
// source in both directions. Result pixel (j, i) samples the source at
// (j x xr, i x yr) with xr, yr = source size / target size; the four
// neighbours are weighed by the fractional position, in double precision,
// and the value is truncated to a byte. The last column and row are clamped,
// so positions past the last source pixel repeat it. Nothing is allocated but
// the result.
#include <algorithm>

#include "image/scale.h"
#include "image/scale_internal.h"

namespace {

// Direct colour: channels are the pixel's first bytes.
struct DirectSamples {
  int step;
  uint8_t At(const uint8_t* row, int32_t x, int c) const { return row[static_cast<size_t>(x) * step + c]; }
};

// Palette: the byte is an index into the red, green and blue planes.
struct PaletteSamples {
  const uint8_t* palette;
  uint8_t At(const uint8_t* row, int32_t x, int c) const { return palette[c * 256 + row[x]]; }
};

// Grey levels: one channel, repeated when the result has three.
struct GreySamples {
  uint8_t levels[256];
  uint8_t At(const uint8_t* row, int32_t x, int) const { return levels[row[x]]; }
};

template <int C, class Samples>
void InterpolateRow(const Bitmap* source, const uint8_t* top, const uint8_t* bottom, double fy, double xr,
                    const Samples& samples, uint8_t* out, int32_t width) {
  int32_t lastColumn = source->width - 1;
  for (int32_t j = 0; j < width; ++j, out += C) {
    double sx = j * xr;
    int32_t x0 = std::min(static_cast<int32_t>(sx), lastColumn);
    double fx = sx - x0;
    int32_t x1 = x0 < lastColumn ? x0 + 1 : x0;
    for (int c = 0; c < C; ++c) {
      double tl = samples.At(top, x0, c), tr = samples.At(top, x1, c);
      double bl = samples.At(bottom, x0, c), br = samples.At(bottom, x1, c);
      double value = (1 - fx) * ((1 - fy) * tl + fy * bl) + fx * ((1 - fy) * tr + fy * br);
      out[c] = static_cast<uint8_t>(static_cast<int>(value));
    }
  }
}

template <int C, class Samples>
uint16_t Interpolate(const Bitmap* source, Bitmap* result, const Samples& samples, ScaleProgress progress,
                     void* context) {
  double xr = static_cast<double>(source->width) / result->width;
  double yr = static_cast<double>(source->height) / result->height;
  int32_t lastRow = source->height - 1;
  for (int32_t i = 0; i < result->height; ++i) {
    if (progress != nullptr && progress(i, result->height, context) != 0) return IMG_CANCELLED;
    double sy = i * yr;
    int32_t y0 = std::min(static_cast<int32_t>(sy), lastRow);
    int32_t y1 = std::min(y0 + 1, lastRow);
    const uint8_t* top = source->pixels + static_cast<size_t>(y0) * source->bytesPerLine;
    const uint8_t* bottom = source->pixels + static_cast<size_t>(y1) * source->bytesPerLine;
    uint8_t* out = result->pixels + static_cast<size_t>(i) * result->bytesPerLine;
    InterpolateRow<C>(source, top, bottom, sy - y0, xr, samples, out, result->width);
  }
  return IMG_OK;
}

// Grey stays grey; pictures whose pixels start with blue stay in blue-first
// order; everything else, palettes included, becomes red-first colour.
uint16_t BilinearResultType(uint16_t sourceType) {
  if (sourceType == BITMAP_GREY) return BITMAP_GREY;
  if (sourceType == BITMAP_BGR || sourceType == BITMAP_BGRA) return BITMAP_BGR;
  return BITMAP_RGB;
}

template <int C>
uint16_t InterpolateFrom(const Bitmap* source, Bitmap* result, ScaleProgress progress, void* context) {
  if (BitmapIsDirect(source->type))
    return Interpolate<C>(source, result, DirectSamples{source->bytesPerPixel}, progress, context);
  if (source->palette != nullptr)
    return Interpolate<C>(source, result, PaletteSamples{source->palette}, progress, context);
  GreySamples grey;
  ScaleGreyLevels(source->colourCount, grey.levels);
  return Interpolate<C>(source, result, grey, progress, context);
}

}  // namespace

uint16_t ScaleBilinear(Bitmap* source, Bitmap* destination, int32_t width, int32_t height, ScaleProgress progress,
                       void* context) {
  if (width < 1 || height < 1 || !ScaleSourceUsable(source) || source->type == BITMAP_MONO) return IMG_BAD_SIZE;
  Bitmap result;
  uint16_t type = BilinearResultType(source->type);
  if (uint16_t code = ScaleCreateResult(&result, type, source, width, height)) return code;
  uint16_t code = type == BITMAP_GREY ? InterpolateFrom<1>(source, &result, progress, context)
                                      : InterpolateFrom<3>(source, &result, progress, context);
  if (code != IMG_OK) {
    BitmapFree(&result);
    return code;
  }
  return ScaleDeliverResult(source, destination, &result);
}
