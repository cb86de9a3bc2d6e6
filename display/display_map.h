// A display map holds everything needed to turn one Bitmap into device pixels
// at a chosen display size: nearest-neighbour column and row tables, the
// output format and buffer, the colour table and logical palette for the
// display, the picture's own colours, a gamma table and the conversion routine
// that fits the picture's type and the display's depth. The view embeds one
// and draws through it in tiles; the device-bitmap builder uses a local one.
//
// Above 8 bits per pixel colour pictures become 24-bit and 8-bit pictures stay
// 8-bit with their own colour table and palette. At 8 bits or fewer every
// picture but a 1-bit one becomes indices into the 216-colour cube, reached by
// ordered dithering, and the map uses the shared cube palette.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/bitmap.h"
#include "windows.h"

constexpr int MAP_BUILD_PALETTE = 1;

struct DisplayMap;
// Converts the display rectangle x, y, width, height into the top-left corner
// of the map's output buffer.
typedef void (*ConvertRoutine)(const DisplayMap* map, int x, int y, int width, int height);

// BITMAPINFO with room for the whole colour table.
struct DisplayInfo {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
};

struct DisplayMap {
  int32_t* columns;             // per display column: byte offset in the source row (BITMAP_MONO: bit number)
  const uint8_t** rows;         // per display row: the source row
  int32_t displayWidth;
  int32_t displayHeight;
  int32_t sourceWidth;
  int32_t sourceHeight;
  DisplayInfo info;             // output format; header size = the buffer's size
  uint8_t* bits;                // output buffer, bottom-up DIB rows
  int32_t bytesPerLine;
  uint8_t* lastLine;            // start of the buffer's last row in memory
  int32_t bottomUp;             // 1: rows written from bits upward; 0: from lastLine downward
  RGBQUAD sourceColours[256];   // the picture's colours, for 8-bit pictures
  HPALETTE palette;             // owned unless it is cubePalette
  ConvertRoutine convert;       // never null: a map that cannot draw has ConvertNothing
  uint8_t gammaTable[256];
  uint8_t gammaOn;
  // Kept beside the fields above so that routines and buffer stay in bounds.
  int32_t sourceBytesPerPixel;  // byte step between the prepared picture's pixels
  size_t bufferBytes;           // size of the block at bits
  uint8_t bitsOwned;            // 1 when the map allocated bits
};

inline const BITMAPINFO* DisplayMapFormat(const DisplayMap* map) {
  return reinterpret_cast<const BITMAPINFO*>(&map->info);
}

// ---- on a window: the depth and system palette come from its device context

// Empty map with its own 256 x 256 buffer (large enough for 24-bit output at
// any depth), no tables, no palette, gamma off, a routine that draws nothing.
void DisplayMapInit(HWND window, DisplayMap* map);
// Output header for width x height at the window's depth; with `allocate`
// a new own buffer. Returns 1, or 0 when the size is unusable or the buffer
// cannot be allocated (the map then draws nothing).
int DisplayMapSetBuffer(HWND window, DisplayMap* map, int width, int height, int allocate);
// Prepares the map for the picture at dw x dh. Returns 1, or 0 when the
// picture is unusable or an allocation fails: the map then has no tables,
// a display size of 0 x 0 and a routine that draws nothing.
int DisplayMapPrepare(HWND window, DisplayMap* map, const Bitmap* bitmap, int dw, int dh, int flags);
// Releases tables and own buffer, deletes the palette unless it is cubePalette.
void DisplayMapFree(DisplayMap* map);

// ---- the logic beneath, with the display depth as a parameter

// DisplayMapSetBuffer at a given depth (bits per pixel of the display).
int DisplayMapSetBufferAtDepth(DisplayMap* map, int width, int height, int allocate, int depth);
// DisplayMapPrepare at a given depth, without touching the palette handle's
// owner: `entries` holds 256 palette entries (the system palette on entry,
// or null for black). When the map needs a palette of its own, *ownPalette
// is set to 1 and `entries` holds the colours to make it from.
int DisplayMapBuild(DisplayMap* map, const Bitmap* bitmap, int dw, int dh, int flags, int depth,
                    PALETTEENTRY* entries, int* ownPalette);
// 1 when the routines can read the picture: a known type, a pixel step that
// holds the bytes they read, rows long enough for the width, pixels present.
int DisplayMapCanShow(const Bitmap* bitmap);
// Gamma is on for a gamma above 0.0001 outside 0.99..1.01; otherwise off and
// the table stays as it was.
void DisplayMapSetGamma(DisplayMap* map, double gamma);
// Frees the tables and the own buffer (no GDI object is touched).
void DisplayMapReleaseMemory(DisplayMap* map);
// Drops the tables and sets the routine that draws nothing.
void DisplayMapClearTables(DisplayMap* map);
