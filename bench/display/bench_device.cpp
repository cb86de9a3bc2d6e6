// Device bitmaps against their baselines in the same run: DeviceBitmapCreate
// of a 1920 x 1080 picture the direct way beside the conversion it does
// (ConvertBgr24 of the same map into a buffer), and FrameBuild of a
// 4000 x 3000 picture for a 1024 x 768 screen in frame mode beside JpegLoad
// of the same picture. Both run on the virtual screen at 32 bits.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "display/cube_palette.h"
#include "display/device_bitmap.h"
#include "display/display_map.h"
#include "display/frame.h"
#include "image/jpeg_load.h"
#include "internal/user_bridge.h"
#include "screen/virtual/virtual_screen.h"
#include "windows.h"

namespace {

// Times two pairs of jobs on a virtual screen that OpenScreen sets up anew for the benchmarks
// needing a window. The 1920 x 1080 pair draws its pixels from Photo, which owns the bitmap memory
// from constructor to destructor. The 4000 x 3000 pair decodes one JPEG, which LargeJpeg encodes
// on first use and OpenJpeg presents as a memory file. Both members of a pair report their rate in
// the same picture pixels, so their figures compare directly.
HWND OpenScreen(int width, int height) {
  vorlix::ResetWindowManager();
  vorlix::UseVirtualScreen(width, height, 32);
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DisplayBench";
    RegisterClassA(&wc);
    // The flag turns true only when DitherInit returns 1; after any other result the next call
    // comes through this block again.
    registered = DitherInit(6, 6, 6) == 1;
  }
  return CreateWindowExA(0, "DisplayBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

struct Photo {
  Bitmap bitmap{};
  Photo(int width, int height) {
    BitmapCreate(&bitmap, BITMAP_BGR, 4, width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Rows are stepped by bytesPerLine rather than 3 * width, so padding at a row's end would
        // not shear the picture.
        uint8_t* p = bitmap.pixels + y * bitmap.bytesPerLine + 3 * x;
        // The two ramps stay below 255: at width 1920 the last column gives 1919 * 255 / 1920 =
        // 254. The xor makes the third byte change from pixel to pixel.
        p[0] = uint8_t(x * 255 / width), p[1] = uint8_t(y * 255 / height), p[2] = uint8_t((x ^ y) & 0xFF);
      }
  }
  ~Photo() { BitmapFree(&bitmap); }
};

void BM_ConvertBgr24_1920x1080_Alone(benchmark::State& state) {
  HWND window = OpenScreen(1920, 1080);
  Photo photo(1920, 1080);
  DisplayMap map;
  DisplayMapInit(window, &map);
  // The map is uninitialised until DisplayMapInit, and buffer and preparation come before the
  // loop, so that only the call through map.convert is timed.
  DisplayMapSetBuffer(window, &map, 1920, 1080, 1);
  DisplayMapPrepare(window, &map, &photo.bitmap, 1920, 1080, MAP_BUILD_PALETTE);
  for (auto _ : state) {
    map.convert(&map, 0, 0, 1920, 1080);
    benchmark::ClobberMemory();
  }
  DisplayMapFree(&map);
  DestroyWindow(window);
  state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_ConvertBgr24_1920x1080_Alone)->Unit(benchmark::kMicrosecond);

void BM_DeviceBitmapCreate_1920x1080_Direct(benchmark::State& state) {
  HWND window = OpenScreen(1920, 1080);
  Photo photo(1920, 1080);
  for (auto _ : state) {
    void* bits = nullptr;
    HBITMAP section = DeviceBitmapCreate(window, &photo.bitmap, -1, -1, &bits, 1.0f);
    benchmark::DoNotOptimize(bits);
    // Deleting inside the loop keeps one section alive at a time; its release is therefore part of
    // the measured time.
    DeleteObject(section);
  }
  DestroyWindow(window);
  state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(BM_DeviceBitmapCreate_1920x1080_Direct)->Unit(benchmark::kMicrosecond);

// A 4000 x 3000 JPEG of smooth gradients, written once.
const std::vector<unsigned char>& LargeJpeg() {
  static std::vector<unsigned char> bytes = [] {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // The error handler must be in place before jpeg_create_compress, which already reports its
    // own failures through it.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    // Given a null buffer and zero size, libjpeg allocates the output itself with malloc and
    // enlarges it as needed.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 4000;
    cinfo.image_height = 3000;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so they follow it; they also reset the quality, so
    // jpeg_set_quality has to come after them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(4000 * 3);
    for (int y = 0; y < 3000; ++y) {
      for (int x = 0; x < 4000; ++x) {
        row[3 * x] = (unsigned char)(x * 255 / 4000);
        row[3 * x + 1] = (unsigned char)(y * 255 / 3000);
        // Makes a checkerboard of 40-pixel squares: x = 39, y = 0 gives 0 ^ 0 and the value 60, x
        // = 40, y = 0 gives 1 ^ 0 and the value 200.
        row[3 * x + 2] = (unsigned char)(((x / 40) ^ (y / 40)) & 1 ? 200 : 60);
      }
      JSAMPROW rows[1] = {row.data()};
      jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The final pointer and size are stored when compression finishes, so the copy cannot be taken
    // earlier. The buffer came from malloc and goes back through free.
    std::vector<unsigned char> out(buffer, buffer + size);
    std::free(buffer);
    return out;
  }();
  return bytes;
}

FILE* OpenJpeg() {
  const std::vector<unsigned char>& jpeg = LargeJpeg();
  // fmemopen wants a non-const pointer, but mode "rb" only reads, so the shared bytes stay
  // unchanged. The caller closes the file.
  return fmemopen(const_cast<unsigned char*>(jpeg.data()), jpeg.size(), "rb");
}

void BM_JpegLoad_4000x3000(benchmark::State& state) {
  for (auto _ : state) {
    FILE* file = OpenJpeg();
    Bitmap bitmap{};
    JpegLoad(file, &bitmap, 1);
    std::fclose(file);
    BitmapFree(&bitmap);
  }
  state.SetItemsProcessed(state.iterations() * 4000 * 3000);
}
BENCHMARK(BM_JpegLoad_4000x3000)->Unit(benchmark::kMillisecond);

void BM_FrameBuild_4000x3000_To1024x768_FrameMode(benchmark::State& state) {
  HWND window = OpenScreen(1024, 768);
  FILE* file = OpenJpeg();
  Bitmap bitmap{};
  JpegLoad(file, &bitmap, 1);
  std::fclose(file);
  FrameView view{window, 0, 1, 1.0f};
  for (auto _ : state) {
    DisplayBitmap* frame = FrameBuild(&view, &bitmap, 0);
    benchmark::DoNotOptimize(frame);
    // The handle is read out of the record, so it is deleted before the record is freed; a null
    // frame skips this and is harmless to free.
    if (frame && frame->handle) DeleteObject(frame->handle);
    std::free(frame);
  }
  BitmapFree(&bitmap);
  DestroyWindow(window);
  state.SetItemsProcessed(state.iterations() * 4000 * 3000);
}
BENCHMARK(BM_FrameBuild_4000x3000_To1024x768_FrameMode)->Unit(benchmark::kMillisecond);

}  // namespace
