// The one in-memory picture of the system: a plain record of value fields and
// two pointers. The pixel buffer belongs to whichever record holds the pointer;
// copying a record hands that ownership on, it never duplicates the pixels.
#pragma once

#include <cstdint>

// Picture types. A direct-colour type is any code with a bit of 0x7F0 set.
enum BitmapType : uint16_t {
  BITMAP_MONO = 1,      // one bit per pixel, MSB first, 1 = white
  BITMAP_GREY = 2,      // one byte: grey level, or palette index with a palette
  BITMAP_INDEXED = 4,   // one byte: palette index
  BITMAP_RGB = 16,      // red, green, blue
  BITMAP_RGBA = 32,     // red, green, blue, alpha
  BITMAP_BGR = 64,      // blue, green, red: the JPEG loader's colour output
  BITMAP_RGBA128 = 128, // four bytes read as red, green, blue, alpha
  BITMAP_BGRA = 256,    // blue, green, red, alpha
  BITMAP_RGBA512 = 512, // four bytes read as red, green, blue, alpha
  BITMAP_RGBA1024 = 1024,
};

constexpr uint16_t BITMAP_DIRECT_MASK = 0x7F0;
constexpr uint16_t BITMAP_BOTTOM_UP = 0x10;  // flags: first memory row is the bottom line

// Result codes shared by the image core (0 = success).
enum : uint16_t {
  IMG_OK = 0,
  IMG_NO_MEMORY = 1,
  IMG_BAD_STREAM = 2,
  IMG_DECODE_ERROR = 10,
  IMG_CANCELLED = 15,
  IMG_BAD_SIZE = 16,
};

struct Bitmap {
  int32_t width;
  int32_t height;
  int32_t bytesPerLine;
  uint16_t type;
  uint16_t bytesPerPixel;
  uint16_t bitsPerSample;
  uint16_t samplesPerPixel;
  uint16_t alignment;
  uint16_t flags;
  int32_t xResolution;
  int32_t yResolution;
  int16_t colourCount;
  int16_t keyIndex;
  uint8_t* palette;  // 768 bytes: red[256], green[256], blue[256]; not owned
  uint8_t* pixels;   // bytesPerLine x height bytes, owned
};

inline bool BitmapIsDirect(uint16_t type) { return (type & BITMAP_DIRECT_MASK) != 0; }

// The largest pixel buffer BitmapCreate makes. Row offsets are computed as
// row x bytesPerLine in 32-bit arithmetic all over the display path, so no
// buffer may reach 2^31 bytes.
constexpr int64_t BITMAP_MAX_BYTES = 0x7FFFFFFF;

// Byte step between pixels of a row for a type: 1, 3 or 4.
int BitmapBytesPerPixel(uint16_t type);
// bytesPerLine for a type, width and alignment (below 1 counts as 1), in 64
// bits so that callers can check a size before asking for it.
int64_t BitmapRowBytes(uint16_t type, int alignment, int64_t width);

// Clears the record, fills in its layout for the type and allocates the pixels.
// Returns 1 when the buffer was allocated, 0 when not (pixels is then null).
uint16_t BitmapCreate(Bitmap* bitmap, uint16_t type, int alignment, int32_t width, int32_t height);
// Releases the pixel buffer; every other field stays, the palette is not freed.
void BitmapFree(Bitmap* bitmap);
// Copies flags and resolutions, nothing else.
void BitmapCopyHeader(Bitmap* target, const Bitmap* source);
// Pixel `index` of a BITMAP_MONO row: bit (7 - index % 8) of byte index / 8.
int BitmapTestBit(const uint8_t* row, int32_t index);
