// CreateDIBSection and CreateCompatibleBitmap, and the reading of BITMAPINFO
// records that StretchDIBits shares. A bottom-up DIB (positive height) keeps
// its bottom line first in memory, so its surface starts at the last row
// and steps backwards.
#include <cstring>
#include <new>

#include "gdi/bitmap.h"
#include "gdi/dc.h"
#include "gdi/palette.h"

namespace vorlix {

namespace {
constexpr int kMaxSide = 1 << 16;
constexpr size_t kMaxBytes = size_t(1) << 30;
}  // namespace

PixelLayout BitmapObject::layout() const {
  PixelLayout l;
  FormatOfDepth(surface.bitsPerPixel, &l.format);
  // The table pointer refers to the system table or to this object's own, so the layout is valid
  // only while the bitmap lives.
  if (surface.bitsPerPixel <= 8) l.table = deviceColours ? &SystemColourTable() : &table;
  return l;
}

int BitmapObject::describe(int size, void* buffer) const {
  if (!buffer) return int(sizeof(BITMAP));
  if (size < int(sizeof(BITMAP))) return 0;
  BITMAP b{};
  b.bmType = 0;
  b.bmWidth = surface.width;
  b.bmHeight = surface.height;
  // A bottom-up surface has a negative stride, but callers are told the plain row size. The bits
  // pointer is likewise the start of the memory, not the surface's top row.
  b.bmWidthBytes = LONG(surface.stride < 0 ? -surface.stride : surface.stride);
  b.bmPlanes = 1;
  b.bmBitsPixel = WORD(surface.bitsPerPixel);
  b.bmBits = firstRow;
  std::memcpy(buffer, &b, sizeof b);
  return int(sizeof(BITMAP));
}

// The caller sets out->table beforehand, or leaves it null to skip the colours. On false, some
// fields of out may already be written, so none should be used.
bool DibDescribe(const BITMAPINFO* info, UINT usage, DibDescription* out) {
  if (!info || usage != DIB_RGB_COLORS) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 4096 || h.biPlanes != 1 || h.biCompression != BI_RGB)
    return false;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  if (h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 || h.biHeight < -kMaxSide || h.biHeight > kMaxSide)
    return false;
  out->width = h.biWidth;
  // The range check above comes first, so negating the height cannot overflow.
  out->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  out->bottomUp = h.biHeight > 0;
  out->bitsPerPixel = bpp;
  out->rowBytes = DibRowBytes(out->width, bpp);
  if (out->rowBytes * size_t(out->height) > kMaxBytes) return false;
  if (out->table && bpp <= 8) {
    int most = 1 << bpp;
    // Zero or too large a count means a full table: at 8 bits, 0 and 300 both give 256, while 16
    // gives 16.
    int count = h.biClrUsed == 0 || h.biClrUsed > DWORD(most) ? most : int(h.biClrUsed);
    // The colours follow the header at its stated size, so longer header versions work too. The
    // caller's memory must hold all count entries.
    const auto* entries = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
    // Entries beyond count are cleared to black rather than keeping old values.
    std::memset(out->table->colours, 0, sizeof out->table->colours);
    for (int i = 0; i < count; ++i)
      out->table->colours[i] = uint32_t(entries[i].rgbRed) << 16 | uint32_t(entries[i].rgbGreen) << 8 | entries[i].rgbBlue;
    out->table->count = count;
    out->table->update();
  }
  return true;
}

// Copies no pixels: the surface points straight into bits, which must outlive it.
void DibSurface(const DibDescription& d, const void* bits, Surface* out) {
  out->width = d.width;
  out->height = d.height;
  out->bitsPerPixel = d.bitsPerPixel;
  auto* first = static_cast<uint8_t*>(const_cast<void*>(bits));
  if (d.bottomUp) {
    out->stride = -ptrdiff_t(d.rowBytes);
    // With 3 rows of 8 bytes, top is first + 16 and the stride -8, so the rows lie at offsets 16,
    // 8 and 0.
    out->top = first + (d.height - 1) * d.rowBytes;
  } else {
    out->stride = ptrdiff_t(d.rowBytes);
    out->top = first;
  }
}

}  // namespace vorlix

using namespace vorlix;

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared before anything can fail, so a failed call leaves null there.
  if (bits) *bits = nullptr;
  auto bitmap = std::unique_ptr<BitmapObject>(new (std::nothrow) BitmapObject);
  if (!bitmap || section) return nullptr;
  DibDescription d;
  d.table = &bitmap->table;
  if (!DibDescribe(info, usage, &d)) return nullptr;
  Surface& s = bitmap->surface;
  try {
    s.owned.assign(d.rowBytes * size_t(d.height), 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Must follow the allocation, because the surface's top points into the owned buffer; resizing
  // that buffer later would leave it dangling.
  DibSurface(d, s.owned.data(), &s);
  bitmap->firstRow = s.owned.data();
  if (d.bitsPerPixel <= 8) {
    s.colours.resize(size_t(bitmap->table.count));
    for (int i = 0; i < bitmap->table.count; ++i) {
      uint32_t c = bitmap->table.colours[i];
      // RGBQUAD stores blue first, so 0x123456 is split into 0x56, 0x34, 0x12. This gives code
      // that sees only the surface the same colours.
      s.colours[size_t(i)] = RGBQUAD{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
    }
  }
  // Taken now because the bitmap is moved away on the next line; the caller receives it only if a
  // handle was made.
  void* memory = bitmap->firstRow;
  HBITMAP handle = static_cast<HBITMAP>(GdiAdd(std::move(bitmap)));
  if (handle && bits) *bits = memory;
  return handle;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  DeviceContext* context = DcGet(dc);
  if (!context || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  // The depth is that of the surface the DC draws on now, so for a memory DC it follows the
  // selected bitmap, not the screen.
  int bpp = context->surface ? context->surface->bitsPerPixel : 1;
  size_t rowBytes = DibRowBytes(width, bpp);
  if (rowBytes * size_t(height) > kMaxBytes) return nullptr;
  auto bitmap = std::unique_ptr<BitmapObject>(new (std::nothrow) BitmapObject);
  if (!bitmap) return nullptr;
  Surface& s = bitmap->surface;
  try {
    s.owned.assign(rowBytes * size_t(height), 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  s.width = width, s.height = height, s.bitsPerPixel = bpp;
  s.stride = ptrdiff_t(rowBytes);
  s.top = s.owned.data();
  bitmap->firstRow = s.owned.data();
  if (bpp == 8) {
    bitmap->deviceColours = context->paletteDevice;
    // The DC's colours are copied, so the new bitmap keeps them whatever happens to the DC
    // afterwards.
    if (!context->paletteDevice) bitmap->table = *DcLayout(*context).table;
  } else if (bpp == 1) {
    bitmap->table.colours[1] = 0xFFFFFF;
    bitmap->table.count = 2;
    bitmap->table.update();
  }
  // Mirrors the flag onto the surface, so that DcColourToPixel, which sees no bitmap object, picks
  // the same table as layout().
  s.devicePalette = bitmap->deviceColours;
  return static_cast<HBITMAP>(GdiAdd(std::move(bitmap)));
}
