// Bitmaps: DIB sections (pixel memory the caller reads and writes, with a
// colour table for 1 and 8 bits) and device-compatible bitmaps. Both are a
// Surface that memory device contexts draw into, and a layout that says
// what their pixel values mean.
#pragma once

#include "gdi/objects.h"
#include "gdi/pixel_formats.h"
#include "internal/surface.h"

namespace vorlix {

struct BitmapObject : GdiObject {
  static constexpr GdiType kType = GdiType::Bitmap;
  BitmapObject() { type = kType; }
  Surface surface;
  ColourTable table;           // 1- and 8-bit DIB sections
  bool deviceColours = false;  // 8-bit device bitmap: values index the system palette
  uint8_t* firstRow = nullptr; // the lowest address of the pixel memory
  PixelLayout layout() const;
  int describe(int size, void* buffer) const override;
};

// What a BITMAPINFO says about pixel memory.
struct DibDescription {
  int width = 0;
  int height = 0;  // rows, always positive
  int bitsPerPixel = 0;
  bool bottomUp = false;
  size_t rowBytes = 0;
  ColourTable* table = nullptr;  // filled by DibDescribe when given, for 1 and 8 bits
};
// Checks and reads a BITMAPINFO: 40-byte header or longer, 1 plane, BI_RGB,
// 1, 8, 24 or 32 bits, DIB_RGB_COLORS, sizes a program can sensibly hold.
bool DibDescribe(const BITMAPINFO* info, UINT usage, DibDescription* out);

// A Surface over pixel memory described by a DIB header (not owned).
void DibSurface(const DibDescription& d, const void* bits, Surface* out);

}  // namespace vorlix
