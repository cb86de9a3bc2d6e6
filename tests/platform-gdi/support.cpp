// Test support: surfaces, DIB sections, captures and PNG output.
#include "support.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace gdi_test {

namespace {

// The pictures of differing comparisons go into one folder of this run's
// own, made when the first is written; it stays after the run only when a
// test failed (a comparison expected to differ writes them too).
ScratchDir* g_failureFolder = nullptr;

// Runs once the tests are over. The folder must be told to stay before the object is deleted. A
// run that passes drops its pictures, including those from comparisons that were meant to differ.
class FailureFolderCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    if (!g_failureFolder) return;
    if (::testing::UnitTest::GetInstance()->Failed()) {
      g_failureFolder->keep();
      std::fprintf(stderr, "pictures of the differing comparisons are in %s\n", g_failureFolder->path().c_str());
    }
    delete g_failureFolder;
    // Lets a later request make a new folder instead of using the deleted one.
    g_failureFolder = nullptr;
  }
};

// Registered during static initialisation, so it is in place before the tests start. GoogleTest
// owns the environment and deletes it; nothing here may.
[[maybe_unused]] ::testing::Environment* const g_cleanup =
    ::testing::AddGlobalTestEnvironment(new FailureFolderCleanup);

const ScratchDir& FailureFolder() {
  if (!g_failureFolder) g_failureFolder = new ScratchDir;
  return *g_failureFolder;
}

}  // namespace

// The DC is given the address of the surface member, and the surface points into its own buffer,
// so the object must stay where it was built. Only 8-bit surfaces are marked as palette devices.
ScreenSurface::ScreenSurface(int width, int height, int bitsPerPixel, HWND window) {
  surface.width = width;
  surface.height = height;
  surface.bitsPerPixel = bitsPerPixel;
  surface.stride = ptrdiff_t(vorlix::DibRowBytes(width, bitsPerPixel));
  surface.owned.assign(size_t(surface.stride) * size_t(height), 0);
  surface.top = surface.owned.data();
  surface.devicePalette = bitsPerPixel == 8;
  // The DC's origin is the surface's top left corner and its region is the whole surface, so
  // nothing inside is clipped.
  dc = vorlix::DcCreateForSurface(window, &surface, POINT{0, 0}, vorlix::Region(RECT{0, 0, width, height}));
}

// The body runs before the members are destroyed, so the DC goes while its surface still exists.
ScreenSurface::~ScreenSurface() { vorlix::DcDestroy(dc); }

// Room for 256 table entries is reserved at every depth and zeroed, so unused entries are black. A
// negative height passes through and means top-down rows.
Info::Info(int width, int height, int bitsPerPixel, const std::vector<COLORREF>& colours)
    : storage(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0) {
  BITMAPINFOHEADER& h = get()->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = WORD(bitsPerPixel);
  h.biCompression = BI_RGB;
  h.biClrUsed = DWORD(colours.size());
  RGBQUAD* table = get()->bmiColors;
  // RGBQUAD stores blue first while COLORREF keeps red in its low byte, so the channels are moved
  // one by one.
  for (size_t i = 0; i < colours.size() && i < 256; ++i)
    table[i] = RGBQUAD{GetBValue(colours[i]), GetGValue(colours[i]), GetRValue(colours[i]), 0};
}

DibDc::DibDc(int w, int h, int bpp, bool up, const std::vector<COLORREF>& colours)
    : width(w), height(h), bitsPerPixel(bpp), bottomUp(up) {
  Info info(w, up ? h : -h, bpp, colours);
  void* memory = nullptr;
  // The call allocates the pixels and returns their address; they belong to the bitmap and are
  // valid only until it is deleted. The header is needed just for the call, so a local one will
  // do.
  bitmap = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &memory, nullptr, 0);
  bits = static_cast<uint8_t*>(memory);
  rowBytes = vorlix::DibRowBytes(w, bpp);
  dc = CreateCompatibleDC(nullptr);
  previous = SelectObject(dc, bitmap);
}

// The order matters: a bitmap still selected into a DC cannot be deleted, so the previous one goes
// back first.
DibDc::~DibDc() {
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

// Reads through the DC, so one routine serves every depth. GetPixel returns CLR_INVALID where the
// DC has no pixel to show, and SameImage treats that value specially.
Image Capture(HDC dc, int width, int height) {
  Image image{width, height, std::vector<COLORREF>(size_t(width) * size_t(height))};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.at(x, y) = GetPixel(dc, x, y);
  return image;
}

Image Blank(int width, int height, COLORREF colour) {
  return Image{width, height, std::vector<COLORREF>(size_t(width) * size_t(height), colour)};
}

bool WritePng(const Image& image, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A libpng error jumps back to this setjmp with a nonzero value and ends in the cleanup below.
  // The null checks come first because the jump buffer lives inside png.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t(image.width) * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      COLORREF c = image.at(x, y);
      row[size_t(x) * 3] = GetRValue(c), row[size_t(x) * 3 + 1] = GetGValue(c), row[size_t(x) * 3 + 2] = GetBValue(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}

::testing::AssertionResult SameImage(const Image& expected, const Image& actual, const std::string& name,
                                     int tolerance) {
  if (expected.width == actual.width && expected.height == actual.height) {
    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < expected.height; ++y)
      for (int x = 0; x < expected.width; ++x) {
        COLORREF a = expected.at(x, y), b = actual.at(x, y);
        int d = std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                          std::abs(GetBValue(a) - GetBValue(b))});
        // CLR_INVALID has all bits set, so its channels would read as white. A difference of 256
        // exceeds any real one, which is at most 255; two invalid pixels count as equal.
        if (a == CLR_INVALID || b == CLR_INVALID) d = a == b ? 0 : 256;
        // The strict comparison keeps the first of equally bad pixels, in row order.
        if (d > worst) worst = d, wx = x, wy = y;
      }
    if (worst <= tolerance) return ::testing::AssertionSuccess();
    // The name becomes part of a file name, so it must suit one, and a later failure under the
    // same name overwrites the pictures.
    std::string base = FailureFolder() / name;
    WritePng(expected, base + "-expected.png");
    WritePng(actual, base + "-actual.png");
    char buffer[160];
    // Colours print in COLORREF order, blue highest: pure red appears as 0x0000FF.
    std::snprintf(buffer, sizeof buffer, "largest difference %d at (%d, %d): expected 0x%06X, got 0x%06X", worst, wx,
                  wy, unsigned(expected.at(wx, wy)), unsigned(actual.at(wx, wy)));
    return ::testing::AssertionFailure() << name << ": " << buffer << "; images in " << base << "-{expected,actual}.png";
  }
  return ::testing::AssertionFailure() << name << ": sizes differ";
}

// FillRect leaves out the right and bottom edges, so {0, 0, w, h} fills exactly w by h pixels.
void FillDc(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// The index is a three-digit number in base 6, red first, valid from 0 to 215. Index 100 has
// digits 2, 4, 4 and gives RGB(102, 204, 204).
COLORREF CubeColour(int index) {
  return RGB((index / 36) * 51, ((index / 6) % 6) * 51, (index % 6) * 51);
}

// LOGPALETTE is followed by its entries in one block, so it is built in a byte vector.
// CreatePalette copies them; the caller must delete the palette it gets.
HPALETTE CubePalette(BYTE flags) {
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY), 0);
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 216;
  for (int i = 0; i < 216; ++i) {
    COLORREF c = CubeColour(i);
    lp->palPalEntry[i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), flags};
  }
  return CreatePalette(lp);
}

}  // namespace gdi_test
