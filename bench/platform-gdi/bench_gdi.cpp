// Drawing speed beside the memory traffic it cannot beat: each GDI figure
// runs next to memcpy (or memset) of the destination's bytes, so the ratio
// holds on a busy machine. HALFTONE is reported in output megapixels per
// second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/scale.h"
#include "internal/bridge.h"
#include "windows.h"

namespace {

// Repeats drawing calls between in-memory surfaces and reports how fast the destination fills.
// Screen puts a device context over a plain pixel buffer, Header describes an uncompressed picture
// for the GDI calls, and Noise supplies its pixels. Bitmaps are selected into memory contexts
// before a loop and released after it, so the loops hold only the drawing. The copies and fills
// report destination bytes through Bytes, to be read against the memcpy and memset figures, while
// the reductions from 4000 x 3000 report output megapixels.
constexpr int kW = 1920, kH = 1080;

struct Screen {
  explicit Screen(int bits) {
    surface.width = kW, surface.height = kH, surface.bitsPerPixel = bits;
    surface.stride = ptrdiff_t(vorlix::DibRowBytes(kW, bits));
    surface.owned.assign(size_t(surface.stride) * kH, 0);
    // top points into the vector's storage, so owned must not be resized while the device context
    // is in use.
    surface.top = surface.owned.data();
    dc = vorlix::DcCreateForSurface(nullptr, &surface, POINT{0, 0}, vorlix::Region(RECT{0, 0, kW, kH}));
  }
  // A destructor's body runs before the members are destroyed, so the context goes while its
  // surface still exists.
  ~Screen() { vorlix::DcDestroy(dc); }
  vorlix::Surface surface;
  HDC dc;
};

struct Header {
  Header(int w, int h, int bits) {
    // Zeroing also sets biCompression to BI_RGB, which is 0, and leaves no colour table entries in
    // use.
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A positive height means a bottom-up picture: the first row in memory is the lowest on
    // screen.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bits);
  }
  BITMAPINFO info;
};

std::vector<uint8_t> Noise(size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t s = 12345;
  // The byte is taken from bits 16 to 23 because the low bits of such a generator repeat after
  // short periods. The comma keeps both steps in the loop's single statement.
  for (uint8_t& b : v) s = s * 1103515245 + 12345, b = uint8_t(s >> 16);
  return v;
}

void Bytes(benchmark::State& state, size_t perIteration) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(perIteration));
}

// ---- baselines ------------------------------------------------------------------

void BM_Memcpy32(benchmark::State& state) {
  std::vector<uint8_t> a = Noise(size_t(kW) * kH * 4), b(a.size(), 1);  // b's pages faulted in up front
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  Bytes(state, a.size());
}
BENCHMARK(BM_Memcpy32)->Unit(benchmark::kMillisecond);

void BM_Memcpy24(benchmark::State& state) {
  // Rows are sized as DIB rows, rounded up to 4 bytes; 1920 * 3 = 5760 is already a multiple, so
  // this width has no padding.
  std::vector<uint8_t> a = Noise(vorlix::DibRowBytes(kW, 24) * kH), b(a.size(), 1);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  Bytes(state, a.size());
}
BENCHMARK(BM_Memcpy24)->Unit(benchmark::kMillisecond);

void BM_Memset32(benchmark::State& state) {
  // Filling with 1 touches the pages beforehand, so the loop does not pay for faulting them in.
  std::vector<uint8_t> a(size_t(kW) * kH * 4, 1);
  for (auto _ : state) {
    std::memset(a.data(), 0x5A, a.size());
    benchmark::ClobberMemory();
  }
  Bytes(state, a.size());
}
BENCHMARK(BM_Memset32)->Unit(benchmark::kMillisecond);

// ---- GDI ----------------------------------------------------------------------------

void BM_BitBlt_Dib24_To_Screen32(benchmark::State& state) {
  Screen screen(32);
  Header h(kW, kH, 24);
  void* bits = nullptr;
  // The section owns the memory that bits points to, so the pointer is good only until
  // DeleteObject.
  HBITMAP dib = CreateDIBSection(screen.dc, &h.info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<uint8_t> noise = Noise(vorlix::DibRowBytes(kW, 24) * kH);
  std::memcpy(bits, noise.data(), noise.size());
  HDC memory = CreateCompatibleDC(screen.dc);
  HGDIOBJ old = SelectObject(memory, dib);
  for (auto _ : state) {
    BitBlt(screen.dc, 0, 0, kW, kH, memory, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
  // Counts the 4 bytes written per screen pixel, not the 3 read, so that it matches BM_Memcpy32.
  Bytes(state, size_t(kW) * kH * 4);
  // A bitmap cannot be deleted while selected into a context, so the old one goes back first, then
  // the context and the bitmap are released.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(dib);
}
BENCHMARK(BM_BitBlt_Dib24_To_Screen32)->Unit(benchmark::kMillisecond);

void StretchOneToOne(benchmark::State& state, int destBits) {
  Header h(kW, kH, 24);
  std::vector<uint8_t> pixels = Noise(vorlix::DibRowBytes(kW, 24) * kH);
  Header dh(kW, kH, destBits);
  // No context is needed because DIB_RGB_COLORS does not refer to a palette, and the pixel pointer
  // is not asked for because only GDI writes here.
  HBITMAP dib = CreateDIBSection(nullptr, &dh.info, DIB_RGB_COLORS, nullptr, nullptr, 0);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, dib);
  SetStretchBltMode(memory, COLORONCOLOR);
  for (auto _ : state) {
    StretchDIBits(memory, 0, 0, kW, kH, 0, 0, kW, kH, pixels.data(), &h.info, DIB_RGB_COLORS, SRCCOPY);
    benchmark::ClobberMemory();
  }
  // The destination's depth decides the count: 5760 bytes a row at 24 bits, 7680 at 32.
  Bytes(state, vorlix::DibRowBytes(kW, destBits) * kH);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(dib);
}
void BM_StretchDIBits_1to1_24_To_24(benchmark::State& state) { StretchOneToOne(state, 24); }
void BM_StretchDIBits_1to1_24_To_32(benchmark::State& state) { StretchOneToOne(state, 32); }
BENCHMARK(BM_StretchDIBits_1to1_24_To_24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchDIBits_1to1_24_To_32)->Unit(benchmark::kMillisecond);

// The view's paint: 256 x 256 tiles from a bottom-up 256-line buffer,
// enough of them to cover the screen once per iteration.
void BM_TileCopies_Repaint_Screen32(benchmark::State& state) {
  Screen screen(32);
  Header h(256, 256, 24);
  std::vector<uint8_t> buffer = Noise(vorlix::DibRowBytes(256, 24) * 256);
  SetStretchBltMode(screen.dc, COLORONCOLOR);
  for (auto _ : state) {
    for (int y = 0; y < kH; y += 256)
      for (int x = 0; x < kW; x += 256) {
        // Tiles at the right and bottom are cut to what is left: the last column starts at 1792
        // and is 128 wide, the last row starts at 1024 and is 56 high. Without this they would
        // reach past the screen.
        int w = std::min(256, kW - x), th = std::min(256, kH - y);
        StretchDIBits(screen.dc, x, y, w, th, 0, 256 - th, w, th, buffer.data(), &h.info, DIB_RGB_COLORS, SRCCOPY);
      }
    benchmark::ClobberMemory();
  }
  Bytes(state, size_t(kW) * kH * 4);
}
BENCHMARK(BM_TileCopies_Repaint_Screen32)->Unit(benchmark::kMillisecond);

void BM_FillRect_Screen32(benchmark::State& state) {
  Screen screen(32);
  HBRUSH brush = CreateSolidBrush(RGB(90, 90, 90));
  // FillRect leaves out the right and bottom edges, so these bounds cover the screen exactly.
  RECT all{0, 0, kW, kH};
  for (auto _ : state) {
    FillRect(screen.dc, &all, brush);
    benchmark::ClobberMemory();
  }
  Bytes(state, size_t(kW) * kH * 4);
  DeleteObject(brush);
}
BENCHMARK(BM_FillRect_Screen32)->Unit(benchmark::kMillisecond);

// The frame path's smoothing: a 4000 x 3000 picture onto a frame. The work
// is shared among cores, so the figure is wall-clock time.
void Halftone(benchmark::State& state, int width, int height) {
  Header h(4000, 3000, 24);
  std::vector<uint8_t> pixels = Noise(vorlix::DibRowBytes(4000, 24) * 3000);
  Header fh(width, height, 24);
  HBITMAP frame = CreateDIBSection(nullptr, &fh.info, DIB_RGB_COLORS, nullptr, nullptr, 0);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, frame);
  // The mode belongs to the destination context and must be set before the call; COLORONCOLOR
  // would drop source pixels instead of averaging them.
  SetStretchBltMode(memory, HALFTONE);
  for (auto _ : state) {
    StretchDIBits(memory, 0, 0, width, height, 0, 0, 4000, 3000, pixels.data(), &h.info, DIB_RGB_COLORS, SRCCOPY);
    benchmark::ClobberMemory();
  }
  // This counter kind is multiplied by the iteration count before the division by time, so it
  // takes one iteration's value: 1920 * 1440 / 1e6 = 2.7648.
  state.counters["MP/s"] =
      benchmark::Counter(double(width) * height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(frame);
}
void BM_Halftone_4000x3000_To_1920x1440(benchmark::State& state) { Halftone(state, 1920, 1440); }
BENCHMARK(BM_Halftone_4000x3000_To_1920x1440)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Halftone_4000x3000_To_1440x1080(benchmark::State& state) { Halftone(state, 1440, 1080); }
BENCHMARK(BM_Halftone_4000x3000_To_1440x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer for the figure above: Pillow's box reduction of a 4000 x 3000 RGB
// picture to 1440 x 1080 (one core), timed inside a Python process started
// here. Each iteration reports one resize Python timed.
void BM_PillowBox_4000x3000_To_1440x1080(benchmark::State& state) {
  // The static keeps Python to one run, although the library may call this function several times
  // while it settles the iteration count.
  static const std::vector<double> seconds = [] {
    std::vector<double> out;
    // The first resize is not timed and serves as a warm-up; the next twenty each print one time.
    // The script uses only single quotes because the command line wraps it in double quotes.
    const char* script =
        "import os, time\n"
        "from PIL import Image\n"
        "im = Image.frombytes('RGB', (4000, 3000), os.urandom(4000 * 3000 * 3))\n"
        "im.resize((1440, 1080), Image.BOX)\n"
        "for _ in range(20):\n"
        "    t = time.perf_counter(); im.resize((1440, 1080), Image.BOX); print(time.perf_counter() - t)\n";
    for (const char* python : {"/usr/bin/python3", "python3"}) {
      std::string command = std::string(python) + " -c \"" + script + "\" 2>/dev/null";
      FILE* pipe = popen(command.c_str(), "r");
      if (!pipe) continue;
      double t;
      while (std::fscanf(pipe, "%lf", &t) == 1) out.push_back(t);
      pclose(pipe);
      // popen succeeds even when the shell cannot find the interpreter, so an empty list is the
      // sign to try the next one.
      if (!out.empty()) break;
    }
    return out;
  }();
  if (seconds.empty()) {
    state.SkipWithError("no python3 with Pillow (python3-pil)");
    return;
  }
  size_t i = 0;
  // The loop does no work and only hands over recorded times; the remainder starts again at the
  // first when there are more iterations than samples.
  for (auto _ : state) state.SetIterationTime(seconds[i++ % seconds.size()]);
  state.counters["MP/s"] = benchmark::Counter(1440.0 * 1080.0 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PillowBox_4000x3000_To_1440x1080)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ReduceArea_4000x3000_To_1920x1440(benchmark::State& state) {
  Bitmap source{};
  if (!BitmapCreate(&source, BITMAP_BGR, 4, 4000, 3000)) {
    state.SkipWithError("no memory");
    return;
  }
  // The size includes any row padding, so the copy fills the bitmap's rows from end to end.
  std::vector<uint8_t> noise = Noise(size_t(source.bytesPerLine) * 3000);
  std::memcpy(source.pixels, noise.data(), noise.size());
  for (auto _ : state) {
    Bitmap result{};
    ReduceArea(&source, &result, 1920, 1440, BITMAP_BGR, nullptr, nullptr);
    benchmark::DoNotOptimize(result.pixels);
    // ReduceArea makes a new result on each pass, so it is freed here, inside the timed part, to
    // keep memory from growing.
    BitmapFree(&result);
  }
  state.counters["MP/s"] = benchmark::Counter(1920.0 * 1440.0 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  BitmapFree(&source);
}
BENCHMARK(BM_ReduceArea_4000x3000_To_1920x1440)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
