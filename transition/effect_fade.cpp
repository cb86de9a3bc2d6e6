// Family 1, the cross-fade. Each step mixes afresh from the old and the new
// picture, so the result depends on the progress alone: at 100 the weight of
// the new picture is 256 and the window holds it exactly. The engine loads
// the old picture once into a surface of its own.
//
// A step mixes a band of rows at a time into a small buffer and draws that
// band at once, while it is still in the cache: the mixed frame never exists
// whole, so a step makes one pass over the pictures and one over the window
// instead of writing and reading back a full-frame buffer, which at 3840 x
// 2160 is 25 MB each way.
//
// Mixing reads two pictures where a blit reads one, and one core cannot
// draw from memory as fast as several: on a large screen a single thread's
// step took about twice a full-frame blit. Bands are therefore mixed by
// several threads at once, into a ring of band buffers, while the calling
// thread draws them in order, mixing itself whatever rows of the next band
// no helper has taken yet: the window's DC is only ever used by the thread
// that owns it, and a helper the system pauses holds up one row at most.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "transition/effects.h"
#include "transition/fade_paths.h"
#ifndef _WIN32
#include "processors.h"
#endif

namespace {

// About this many bytes of mixed rows a band: well inside the second-level
// cache, and each buffer under the C library's threshold for mapping pages
// of its own, so that the buffers come from the heap. (The ring of several
// threads together can exceed its threshold for handing free pages back,
// and then its pages are cleared afresh at each step: about 2 % of a step.)
constexpr size_t kBandBytes = 96 * 1024;
// Enough pixels a thread to outweigh starting it, and no more threads than
// memory can feed.
constexpr long long kPixelsPerThread = 1 << 18;
constexpr unsigned kMostThreads = 3;
// Band buffers a thread: one being mixed while those before wait to be drawn.
constexpr int kSlotsPerThread = 3;
// How long a thread spins for the other side before it sleeps: a band is
// mixed or drawn in tens of microseconds, and sleeping and waking for each
// cost about as much as the mixing.
constexpr auto kSpinTime = std::chrono::microseconds(50);

// Each mixed byte is a weighted mean of two bytes, at most 255 x 256, so the
// sums fit 16 bits and the compiler can mix sixteen bytes a vector.
template <int>
inline void MixBytes(const uint8_t* n, const uint8_t* o, uint8_t* b, int count, int weight) {
  const uint16_t wn = uint16_t(weight), wb = uint16_t(256 - weight);
  for (int i = 0; i < count; ++i) b[i] = uint8_t(uint16_t(n[i] * wn + o[i] * wb) >> 8);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void MixBytesAvx2(const uint8_t* n, const uint8_t* o, uint8_t* b, int count,
                                                  int weight) {
  MixBytes<2>(n, o, b, count, weight);
}
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

using MixRun = void (*)(const uint8_t*, const uint8_t*, uint8_t*, int, int);

MixRun MixFor(FadeMixChoice choice) {
#if defined(__x86_64__) || defined(__i386__)
  if (choice == FadeMixChoice::Fastest && HasAvx2()) return MixBytesAvx2;
#else
  (void)choice;
#endif
  return MixBytes<0>;
}

// What every band of one step shares. Band i covers the `bandRows` lines
// from line i x bandRows down and is mixed into slot i % slots.size(). Its
// rows are taken one at a time by whichever thread gets there (`taken`), and
// `done` counts those mixed; `drawn` counts the bands drawn so far, which
// frees their slots. Rows rather than bands are taken so that the drawing
// thread can finish the band it needs next itself instead of waiting on a
// helper the system has paused.
struct FadeBands {
  const DisplayBitmap* next = nullptr;
  const DisplayBitmap* old = nullptr;
  MixRun mix = nullptr;
  int weight = 0;
  int bandRows = 0;
  int count = 0;
  std::vector<uint8_t*> slots;
  std::unique_ptr<std::atomic<int>[]> taken;  // a band's rows handed out so far
  std::unique_ptr<std::atomic<int>[]> done;   // a band's rows mixed so far
  std::atomic<int> claimed{0};                // the next band a helper starts on
  std::atomic<int> drawn{0};

  int slotCount() const { return int(slots.size()); }
  int rowsOf(int band) const { return std::min(bandRows, next->height - band * bandRows); }
};

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Waits until `value` no longer holds `seen`.
void AwaitChange(const std::atomic<int>& value, int seen) {
  const auto until = std::chrono::steady_clock::now() + kSpinTime;
  do {
    for (int i = 0; i < 64; ++i) {
      if (value.load(std::memory_order_acquire) != seen) return;
      Relax();
    }
  } while (std::chrono::steady_clock::now() < until);
  value.wait(seen, std::memory_order_acquire);
}

// Mixes the rows of `band` that no other thread has taken. Both pictures
// are bottom-up: memory row r is line height - 1 - r, so a band's lowest
// line comes first in memory, as in a bottom-up band of its own.
void MixRowsOf(FadeBands& b, int band) {
  const size_t line = size_t(b.next->bytesPerLine), oldLine = size_t(b.old->bytesPerLine);
  const int rows = b.rowsOf(band);
  const int firstRow = b.next->height - band * b.bandRows - rows;
  uint8_t* out = b.slots[size_t(band % b.slotCount())];
  for (int k = b.taken[band].fetch_add(1, std::memory_order_relaxed); k < rows;
       k = b.taken[band].fetch_add(1, std::memory_order_relaxed)) {
    const size_t at = size_t(firstRow + k);
    b.mix(b.next->bits + at * line, b.old->bits + at * oldLine, out + size_t(k) * line, b.next->width * 3,
          b.weight);  // the padding bytes are left alone
    if (b.done[band].fetch_add(1, std::memory_order_acq_rel) + 1 == rows) b.done[band].notify_one();
  }
}

void DrawBand(const TransitionFrame* frame, const FadeBands& b, int band) {
  const int rows = b.rowsOf(band);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = b.next->width;
  info.bmiHeader.biHeight = rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  StretchDIBits(frame->windowDc, frame->x, frame->y + band * b.bandRows, b.next->width, rows, 0, 0, b.next->width,
                rows, b.slots[size_t(band % b.slotCount())], &info, DIB_RGB_COLORS, SRCCOPY);
}

// A helper thread: takes bands in order, each once the band that held its
// slot before has been drawn, until none is left.
void MixBands(FadeBands* b) {
  for (;;) {
    const int band = b->claimed.fetch_add(1, std::memory_order_relaxed);
    if (band >= b->count) return;
    for (int d = b->drawn.load(std::memory_order_acquire); d <= band - b->slotCount();
         d = b->drawn.load(std::memory_order_acquire))
      AwaitChange(b->drawn, d);
    MixRowsOf(*b, band);
  }
}

// The calling thread: draws the bands in order, mixing what is left of each
// before it waits for the rows helpers are still mixing.
void DrawBands(const TransitionFrame* frame, FadeBands& b) {
  for (int band = 0; band < b.count; ++band) {
    MixRowsOf(b, band);
    const int rows = b.rowsOf(band);
    for (int v = b.done[band].load(std::memory_order_acquire); v != rows;
         v = b.done[band].load(std::memory_order_acquire))
      AwaitChange(b.done[band], v);
    DrawBand(frame, b, band);
    b.drawn.store(band + 1, std::memory_order_release);
    b.drawn.notify_all();
  }
}

unsigned UsableProcessors() {
#ifdef _WIN32
  return 1;  // Windows' own GDI draws there: the fade keeps to the one thread
#else
  static const unsigned usable = ProcessUsableProcessors();  // 1 on the WebAssembly page
  return usable;
#endif
}

unsigned ThreadsFor(int width, int height) {
  const long long byPixels = (long long)width * height / kPixelsPerThread;
  return unsigned(std::clamp<long long>(byPixels, 1, std::min(UsableProcessors(), kMostThreads)));
}

}  // namespace

void FadeMixBytes(const uint8_t* next, const uint8_t* old, uint8_t* out, int count, int weight,
                  FadeMixChoice choice) {
  MixFor(choice)(next, old, out, count, weight);
}

void FadeStepOnThreads(TransitionFrame* frame, int progress, unsigned threads) {
  const DisplayBitmap* next = frame->composed;
  const DisplayBitmap* old = frame->fadeOld;
  if (!next || !old || !next->bits || !old->bits || next->height <= 0) return;
  FadeBands b;
  b.next = next;
  b.old = old;
  b.mix = MixFor(FadeMixChoice::Fastest);
  b.weight = progress * 256 / 100;
  const size_t line = size_t(next->bytesPerLine);
  b.bandRows = int(std::clamp<size_t>(kBandBytes / line, 1, size_t(next->height)));
  b.count = (next->height + b.bandRows - 1) / b.bandRows;
  threads = std::clamp(threads, 1u, unsigned(b.count));
  const int slots = threads == 1 ? 1 : int(threads) * kSlotsPerThread;
  for (int i = 0; i < slots; ++i) {
    uint8_t* slot = static_cast<uint8_t*>(std::malloc(line * size_t(b.bandRows)));
    if (!slot) break;
    b.slots.push_back(slot);
  }
  if (b.slots.size() < 2) threads = 1;  // one buffer: the bands take turns in it
  if (!b.slots.empty()) {
    b.taken = std::make_unique<std::atomic<int>[]>(size_t(b.count));
    b.done = std::make_unique<std::atomic<int>[]>(size_t(b.count));
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i) {
      try {
        helpers.emplace_back(MixBands, &b);
      } catch (...) {
        break;  // no thread to be had: the ones running share the work
      }
    }
    DrawBands(frame, b);
    for (std::thread& t : helpers) t.join();
  }
  for (uint8_t* slot : b.slots) std::free(slot);
}

void FadeStep(TransitionFrame* frame, int progress) {
  const DisplayBitmap* next = frame->composed;
  FadeStepOnThreads(frame, progress, next ? ThreadsFor(next->width, next->height) : 1);
}
