// Preparing a display map: all per-picture work that does not depend on the
// pixel is done here once (scaling tables, output format, colours, choice of
// routine), so that the conversion routines need no division. Nothing here
// talks to the drawing services: the display's depth and system palette come
// in as parameters, and the palette handle is made by the caller.
#include "display/display_map.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "display/convert.h"
#include "display/cube_palette.h"
#include "display/dither_tables.h"
#include "display/gamma.h"

namespace {

// A buffer above this many bytes is refused: no display needs one, and every
// size below it fits the 32-bit fields of the output header.
constexpr int64_t MAX_BUFFER_BYTES = INT32_MAX;

int64_t RowBytes(int64_t width, int bitsPerPixel) {
  if (bitsPerPixel == 1) return (width + 31) / 32 * 4;
  return (width * (bitsPerPixel / 8) + 3) & ~int64_t(3);
}

bool IsIndexType(uint16_t type) { return type == BITMAP_MONO || type == BITMAP_GREY || type == BITMAP_INDEXED; }
bool IsBgrType(uint16_t type) { return type == BITMAP_BGR || type == BITMAP_BGRA; }
int ClampCount(int count) { return count < 0 ? 0 : count > 256 ? 256 : count; }

// A picture the routines can read without leaving its rows: a known type, a
// pixel step that holds the bytes the routines read, rows long enough.
bool SourceIsUsable(const Bitmap* bitmap) {
  if (!bitmap || !bitmap->pixels || bitmap->width < 1 || bitmap->height < 1 || bitmap->bytesPerLine < 1) return false;
  const uint16_t type = bitmap->type;
  const int64_t width = bitmap->width, step = bitmap->bytesPerPixel;
  int64_t rowBytes;
  if (type == BITMAP_MONO) {
    rowBytes = (width + 7) / 8;
  } else if (type == BITMAP_GREY || type == BITMAP_INDEXED) {
    if (step < 1) return false;
    if (!bitmap->palette && bitmap->colourCount < 2) return false;  // no grey ramp over fewer than 2 levels
    rowBytes = (width - 1) * step + 1;
  } else if (BitmapIsDirect(type)) {
    if (step < 3) return false;
    rowBytes = (width - 1) * step + 3;
  } else {
    return false;
  }
  return rowBytes <= bitmap->bytesPerLine;
}

void FillTables(DisplayMap* map, const Bitmap* bitmap, int dw, int dh) {
  const int64_t sw = bitmap->width, sh = bitmap->height;
  const int32_t step = bitmap->type == BITMAP_MONO ? 1 : bitmap->bytesPerPixel;
  const ptrdiff_t stride = bitmap->bytesPerLine;
  if (dw == sw && dh == sh) {
    for (int i = 0; i < dw; ++i) map->columns[i] = i * step;
    for (int j = 0; j < dh; ++j) map->rows[j] = bitmap->pixels + j * stride;
    return;
  }
  // sw x i and sh x j reach beyond 32 bits for large pictures at large sizes.
  for (int i = 0; i < dw; ++i) map->columns[i] = int32_t(sw * i / dw) * step;
  for (int j = 0; j < dh; ++j) map->rows[j] = bitmap->pixels + ptrdiff_t(sh * j / dh) * stride;
}

struct OutputFormat {
  int bitsPerPixel;
  int coloursUsed;
  int64_t bytesPerLine;
};

OutputFormat ChooseFormat(uint16_t type, int depth, int64_t bufferWidth) {
  if (type == BITMAP_MONO) return {1, 2, RowBytes(bufferWidth, 1)};
  if (depth > 8 && (type == BITMAP_GREY || type == BITMAP_INDEXED)) return {8, 256, RowBytes(bufferWidth, 8)};
  if (depth > 8) return {24, 0, RowBytes(bufferWidth, 24)};
  return {8, CUBE_COLOURS, RowBytes(bufferWidth, 8)};
}

ConvertRoutine ChooseRoutine(uint16_t type, int depth, int bitsPerPixel) {
  if (bitsPerPixel == 1) return ConvertBits1;
  if (bitsPerPixel == 24) return IsBgrType(type) ? ConvertBgr24 : ConvertRgbToBgr24;
  if (BitmapIsDirect(type)) return IsBgrType(type) ? ConvertBgrToCube : ConvertRgbToCube;
  return depth > 8 ? ConvertIndex8 : ConvertIndexToCube;
}

// The buffer must hold the format at the header's size. An own buffer made
// for a smaller format is enlarged; memory lent to the map cannot be.
bool EnsureBuffer(DisplayMap* map, int64_t bytes) {
  if (bytes > MAX_BUFFER_BYTES) return false;
  if (map->bits && size_t(bytes) <= map->bufferBytes) return true;
  if (map->bits && !map->bitsOwned) return false;
  std::free(map->bitsOwned ? map->bits : nullptr);
  map->bits = static_cast<uint8_t*>(std::malloc(size_t(bytes)));
  map->bitsOwned = map->bits != nullptr;
  map->bufferBytes = map->bits ? size_t(bytes) : 0;
  return map->bits != nullptr;
}

bool SetOutputFormat(DisplayMap* map, const Bitmap* bitmap, int dh, int depth) {
  BITMAPINFOHEADER& header = map->info.bmiHeader;
  const int64_t bw = header.biWidth, bh = header.biHeight;
  if (bw < 1 || bh < 1) return false;
  const OutputFormat format = ChooseFormat(bitmap->type, depth, bw);
  if (!EnsureBuffer(map, format.bytesPerLine * bh)) return false;
  header.biBitCount = WORD(format.bitsPerPixel);
  header.biClrUsed = DWORD(format.coloursUsed);
  header.biClrImportant = 0;
  map->bytesPerLine = int32_t(format.bytesPerLine);
  header.biSizeImage = DWORD(format.bytesPerLine * dh);
  map->lastLine = map->bits + ptrdiff_t(bh - 1) * map->bytesPerLine;
  map->bottomUp = (bitmap->flags & BITMAP_BOTTOM_UP) ? 1 : 0;
  return true;
}

RGBQUAD Quad(int red, int green, int blue) { return RGBQUAD{BYTE(blue), BYTE(green), BYTE(red), 0}; }

// Fills the colour table's first entries; returns how many (n).
int BuildColourTable(DisplayMap* map, const Bitmap* bitmap, int depth) {
  auto g = [map](int v) { return map->gammaOn ? int(map->gammaTable[v]) : v; };
  RGBQUAD* table = map->info.bmiColors;
  const uint8_t* planes = bitmap->palette;
  if (depth <= 8 && bitmap->type != BITMAP_MONO) {
    for (int i = 0; i < CUBE_COLOURS; ++i) table[i] = Quad(i / 36 * 51, i / 6 % 6 * 51, i % 6 * 51);
    return CUBE_COLOURS;
  }
  if (!IsIndexType(bitmap->type)) return 0;
  if (planes) {
    const int n = ClampCount(bitmap->colourCount);
    for (int i = 0; i < n; ++i) table[i] = Quad(g(planes[i]), g(planes[256 + i]), g(planes[512 + i]));
    return n;
  }
  const int n = bitmap->type == BITMAP_MONO ? 2 : ClampCount(bitmap->colourCount);
  for (int i = 0; i < n; ++i) {
    const int grey = g(i * 255 / (n - 1));
    table[i] = Quad(grey, grey, grey);
  }
  return n;
}

void BuildSourceColours(DisplayMap* map, const Bitmap* bitmap) {
  std::memset(map->sourceColours, 0, sizeof map->sourceColours);
  const uint8_t* planes = bitmap->palette;
  const int c = ClampCount(bitmap->colourCount);
  if (planes) {
    for (int i = 0; i < c; ++i) map->sourceColours[i] = Quad(planes[i], planes[256 + i], planes[512 + i]);
  } else if (c >= 2) {
    for (int i = 0; i < c; ++i) map->sourceColours[i] = Quad(i * 255 / (c - 1), i * 255 / (c - 1), i * 255 / (c - 1));
  }
}

void BuildColours(DisplayMap* map, const Bitmap* bitmap, int depth, PALETTEENTRY* entries, int* ownPalette) {
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY e = entries ? entries[i] : PALETTEENTRY{0, 0, 0, 0};
    map->info.bmiColors[i] = Quad(e.peRed, e.peGreen, e.peBlue);
  }
  const int n = BuildColourTable(map, bitmap, depth);
  BuildSourceColours(map, bitmap);
  if (depth <= 8) {
    map->info.bmiHeader.biClrUsed = DWORD(n);
    map->palette = cubePalette;
  } else if (n != 0) {
    map->info.bmiHeader.biClrUsed = DWORD(n);
    if (entries) {
      for (int i = 0; i < n; ++i) {
        const RGBQUAD& q = map->info.bmiColors[i];
        entries[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, PC_NOCOLLAPSE};
      }
      *ownPalette = 1;
    }
  }
}

}  // namespace

int DisplayMapSetBufferAtDepth(DisplayMap* map, int width, int height, int allocate, int depth) {
  BITMAPINFOHEADER& header = map->info.bmiHeader;
  std::memset(&header, 0, sizeof header);
  std::memset(map->info.bmiColors, 0, sizeof map->info.bmiColors);
  map->bottomUp = 0;
  const int bitsPerPixel = depth <= 8 ? 8 : 24;
  const int64_t rowBytes = width > 0 ? RowBytes(width, bitsPerPixel) : 0;
  // Room for 24-bit rows whatever the depth now, so that a display that grows
  // deeper later still fits the buffer.
  const int64_t capacity = width > 0 && height > 0 ? RowBytes(width, 24) * height : 0;
  header.biSize = sizeof header;
  header.biPlanes = 1;
  header.biCompression = BI_RGB;
  if (capacity < 1 || capacity > MAX_BUFFER_BYTES) {
    map->bytesPerLine = 0;
    if (allocate) DisplayMapReleaseMemory(map);
    return 0;
  }
  header.biWidth = width;
  header.biHeight = height;
  header.biBitCount = WORD(bitsPerPixel);
  header.biClrUsed = depth <= 8 ? CUBE_COLOURS : 0;
  map->bytesPerLine = int32_t(rowBytes);
  header.biSizeImage = DWORD(rowBytes * height);
  if (allocate) {
    if (map->bitsOwned) std::free(map->bits);
    map->bits = static_cast<uint8_t*>(std::malloc(size_t(capacity)));
    map->bitsOwned = map->bits != nullptr;
    map->bufferBytes = map->bits ? size_t(capacity) : 0;
    if (!map->bits) return 0;
  } else if (size_t(capacity) > map->bufferBytes) {
    DisplayMapClearTables(map);  // the next preparation enlarges an own buffer
  }
  map->lastLine = map->bits ? map->bits + ptrdiff_t(height - 1) * map->bytesPerLine : nullptr;
  return 1;
}

int DisplayMapBuild(DisplayMap* map, const Bitmap* bitmap, int dw, int dh, int flags, int depth,
                    PALETTEENTRY* entries, int* ownPalette) {
  *ownPalette = 0;
  DisplayMapClearTables(map);
  if (flags & MAP_BUILD_PALETTE) map->palette = nullptr;
  if (!SourceIsUsable(bitmap) || dw < 1 || dh < 1) return 0;
  map->columns = static_cast<int32_t*>(std::malloc(size_t(dw) * sizeof(int32_t)));
  map->rows = static_cast<const uint8_t**>(std::malloc(size_t(dh) * sizeof(uint8_t*)));
  if (!map->columns || !map->rows || !SetOutputFormat(map, bitmap, dh, depth)) {
    DisplayMapClearTables(map);
    return 0;
  }
  FillTables(map, bitmap, dw, dh);
  if (flags & MAP_BUILD_PALETTE) BuildColours(map, bitmap, depth, entries, ownPalette);
  map->displayWidth = dw;
  map->displayHeight = dh;
  map->sourceWidth = bitmap->width;
  map->sourceHeight = bitmap->height;
  map->sourceBytesPerPixel = bitmap->type == BITMAP_MONO ? 1 : bitmap->bytesPerPixel;
  map->convert = ChooseRoutine(bitmap->type, depth, map->info.bmiHeader.biBitCount);
  return 1;
}

int DisplayMapCanShow(const Bitmap* bitmap) { return SourceIsUsable(bitmap) ? 1 : 0; }

void DisplayMapSetGamma(DisplayMap* map, double gamma) {
  if (gamma > 0.0001 && (gamma < 0.99 || gamma > 1.01)) {
    map->gammaOn = 1;
    GammaTableFill(gamma, map->gammaTable);
  } else {
    map->gammaOn = 0;
  }
}

void DisplayMapClearTables(DisplayMap* map) {
  std::free(map->columns);
  std::free(map->rows);
  map->columns = nullptr;
  map->rows = nullptr;
  map->displayWidth = map->displayHeight = 0;
  map->convert = ConvertNothing;
}

void DisplayMapReleaseMemory(DisplayMap* map) {
  DisplayMapClearTables(map);
  if (map->bitsOwned) std::free(map->bits);
  map->bits = map->lastLine = nullptr;
  map->bitsOwned = 0;
  map->bufferBytes = 0;
}
