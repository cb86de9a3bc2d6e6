// DeviceBitmapCreate goes through a local display map. When the picture keeps
// its size it converts the direct way, straight into the DIB section's memory
// with no intermediate buffer; otherwise the map converts into its own buffer
// and StretchDIBits copies that (without scaling, the map already did) into
// the section, turning the map's format into the section's.
#include "display/device_bitmap.h"

#include <cstring>

#include "display/convert.h"
#include "display/cube_palette.h"
#include "display/display_map.h"
#include "display/dither_tables.h"

int DeviceBitmapBitsPerPixel(uint16_t type, int depth) {
  if (depth > 8) return 24;
  return type == BITMAP_MONO ? 1 : 8;
}

int32_t DeviceBitmapRowBytes(int32_t width, int bitsPerPixel) {
  if (bitsPerPixel == 1) return int32_t((int64_t(width) + 31) / 32 * 4);
  return int32_t((int64_t(width) * (bitsPerPixel / 8) + 3) & ~int64_t(3));
}

namespace {

// Refuses sections whose rows or size would not fit 32 bits.
constexpr int64_t MAX_SECTION_BYTES = INT32_MAX;

void DescribeSection(DisplayInfo* desc, int width, int height, int bitsPerPixel) {
  std::memset(desc, 0, sizeof *desc);
  BITMAPINFOHEADER& h = desc->bmiHeader;
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = WORD(bitsPerPixel);
  h.biCompression = BI_RGB;
  if (bitsPerPixel == 1) {
    h.biClrUsed = 2;
    desc->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  } else if (bitsPerPixel == 8) {
    h.biClrUsed = CUBE_COLOURS;
    for (int i = 0; i < CUBE_COLOURS; ++i) {
      const PALETTEENTRY c = CubeColour(i);
      desc->bmiColors[i] = RGBQUAD{c.peBlue, c.peGreen, c.peRed, 0};
    }
  }
}

// The direct way: the map writes into the section's memory, in the section's
// row size; 8-bit pictures on deep displays go through their colours to 24 bits.
void ConvertDirect(HWND window, DisplayMap* map, const Bitmap* bitmap, uint8_t* sectionBits, int32_t rowBytes,
                   int depth) {
  const int width = bitmap->width, height = bitmap->height;
  map->bits = sectionBits;
  map->bitsOwned = 0;
  map->bufferBytes = size_t(rowBytes) * size_t(height);
  if (DisplayMapPrepare(window, map, bitmap, width, height, MAP_BUILD_PALETTE)) {
    map->bytesPerLine = rowBytes;
    map->lastLine = sectionBits + ptrdiff_t(height - 1) * rowBytes;
    map->bottomUp = (bitmap->flags & BITMAP_BOTTOM_UP) ? 1 : 0;
    if (depth > 8 && (bitmap->type == BITMAP_GREY || bitmap->type == BITMAP_INDEXED)) map->convert = ConvertIndexToBgr24;
    map->convert(map, 0, 0, width, height);
  }
  map->bits = map->lastLine = nullptr;  // the memory belongs to the section
  map->bufferBytes = 0;
}

void ConvertThroughBuffer(HWND window, HDC dc, DisplayMap* map, const Bitmap* bitmap, HBITMAP section, int width,
                          int height) {
  if (!DisplayMapSetBuffer(window, map, width, height, 1)) return;
  if (!DisplayMapPrepare(window, map, bitmap, width, height, MAP_BUILD_PALETTE)) return;
  map->convert(map, 0, 0, width, height);
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return;
  HGDIOBJ previous = SelectObject(memory, section);
  if (cubePalette) {
    SelectPalette(memory, cubePalette, FALSE);
    RealizePalette(memory);
  }
  StretchDIBits(memory, 0, 0, width, height, 0, 0, width, height, map->bits, DisplayMapFormat(map), DIB_RGB_COLORS,
                SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
}

}  // namespace

HBITMAP DeviceBitmapCreate(HWND window, const Bitmap* bitmap, int width, int height, void** bits, float gamma) {
  if (bits) *bits = nullptr;
  if (!DisplayMapCanShow(bitmap)) return nullptr;
  if (width < 1) width = bitmap->width;
  if (height < 1) height = bitmap->height;
  if (width < 1 || height < 1) return nullptr;

  DisplayMap map{};
  map.convert = ConvertNothing;
  DisplayMapSetGamma(&map, gamma);
  HDC dc = GetDC(window);
  const int depth = dc ? GetDeviceCaps(dc, BITSPIXEL) : 24;
  const int bitsPerPixel = DeviceBitmapBitsPerPixel(bitmap->type, depth);
  const int32_t rowBytes = DeviceBitmapRowBytes(width, bitsPerPixel);
  HBITMAP section = nullptr;
  void* sectionBits = nullptr;
  if (int64_t(rowBytes) * height <= MAX_SECTION_BYTES && rowBytes > 0) {
    DisplayInfo desc;
    DescribeSection(&desc, width, height, bitsPerPixel);
    section = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&desc), DIB_RGB_COLORS, &sectionBits, nullptr, 0);
  }
  // Without pixel memory nothing is converted, so nothing is written anywhere.
  if (section && sectionBits) {
    const bool direct = bitmap->type != BITMAP_MONO && width == bitmap->width && height == bitmap->height;
    if (direct) {
      DisplayMapSetBuffer(window, &map, width, height, 0);
      ConvertDirect(window, &map, bitmap, static_cast<uint8_t*>(sectionBits), rowBytes, depth);
    } else {
      ConvertThroughBuffer(window, dc, &map, bitmap, section, width, height);
    }
  } else if (section) {
    DeleteObject(section);
    section = nullptr;
  }
  if (dc) ReleaseDC(window, dc);
  DisplayMapFree(&map);
  if (bits) *bits = section ? sectionBits : nullptr;
  return section;
}

HBITMAP DeviceBitmapCreateAhead(int depth, const Bitmap* bitmap, void** bits, float gamma) {
  if (bits) *bits = nullptr;
  if (depth <= 8 || !DisplayMapCanShow(bitmap)) return nullptr;
  if (bitmap->type == BITMAP_MONO || bitmap->type == BITMAP_GREY || bitmap->type == BITMAP_INDEXED) return nullptr;
  const int width = bitmap->width, height = bitmap->height;
  const int32_t rowBytes = DeviceBitmapRowBytes(width, 24);
  if (width < 1 || height < 1 || rowBytes <= 0 || int64_t(rowBytes) * height > MAX_SECTION_BYTES) return nullptr;
  DisplayInfo desc;
  DescribeSection(&desc, width, height, 24);
  void* sectionBits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&desc), DIB_RGB_COLORS, &sectionBits,
                                     nullptr, 0);
  if (!section || !sectionBits) {
    if (section) DeleteObject(section);
    return nullptr;
  }
  // As the direct way on a window of that depth, where a colour picture
  // needs neither the system palette nor a palette of its own.
  DisplayMap map{};
  map.convert = ConvertNothing;
  DisplayMapSetGamma(&map, gamma);
  DisplayMapSetBufferAtDepth(&map, width, height, 0, depth);
  map.bits = static_cast<uint8_t*>(sectionBits);
  map.bitsOwned = 0;
  map.bufferBytes = size_t(rowBytes) * size_t(height);
  int ownPalette = 0;
  PALETTEENTRY entries[256] = {};
  const bool prepared = DisplayMapBuild(&map, bitmap, width, height, MAP_BUILD_PALETTE, depth, entries, &ownPalette);
  if (prepared && !ownPalette) {
    map.bytesPerLine = rowBytes;
    map.lastLine = map.bits + ptrdiff_t(height - 1) * rowBytes;
    map.bottomUp = (bitmap->flags & BITMAP_BOTTOM_UP) ? 1 : 0;
    map.convert(&map, 0, 0, width, height);
  }
  map.bits = map.lastLine = nullptr;
  map.bufferBytes = 0;
  DisplayMapFree(&map);
  if (!prepared || ownPalette) {
    DeleteObject(section);
    return nullptr;
  }
  if (bits) *bits = sectionBits;
  return section;
}
