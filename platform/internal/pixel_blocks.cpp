// The reserve of large pixel blocks behind ZeroedBytes: a few blocks of a
// megabyte or more, the largest released, each handed to the smallest
// request it holds. A block is cleared as it is handed out again, and only
// as far as the request reaches: most blocks released are never asked for
// again (those of a window closing as the program ends, the smaller ones
// the reserve lets go), and clearing them on the way in cost the end of a
// show a pass over every frame it held. Surfaces are made and dropped on
// several threads (the drawing of a frame may happen off the interface
// thread), so one lock guards the reserve.
//
// Blocks of a huge page (2 MB) or more come straight from the system, on a
// huge-page boundary and asking for huge pages: a full-screen frame then
// faults in, and goes back as the process ends, in a few hundred pieces
// instead of thousands of 4 KB pages (giving back the 4 KB pages of a 4K
// show's frames took the kernel most of the end of its process). Their last
// part short of a whole huge page stays in small pages, so a block is
// resident no further than it is written. Sanitizer builds take every block
// from the C library, whose blocks they watch, and so does the browser build.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "internal/surface.h"

namespace vorlix {
namespace {

constexpr size_t kKeptFrom = size_t(1) << 20;
constexpr int kKeptBlocks = 4;
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kSmallPage = 4096;

#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__) || !defined(MADV_HUGEPAGE)
constexpr bool kMapsLargeBlocks = false;  // the browser's memory has no pages to choose
#else
constexpr bool kMapsLargeBlocks = true;
#endif

bool Mapped(size_t capacity) { return kMapsLargeBlocks && capacity >= kHugePage; }

size_t MappedLength(size_t capacity) { return (capacity + kSmallPage - 1) / kSmallPage * kSmallPage; }

// A mapping of `count` bytes starting on a huge-page boundary: one a huge
// page longer is made, and what lies outside the block is unmapped again.
uint8_t* MapOnHugeBoundary(size_t count) {
  const size_t length = MappedLength(count);
  if (length + kHugePage < length) return nullptr;
  void* area = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(area);
  const uintptr_t block = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  if (block > start) munmap(area, block - start);
  const uintptr_t end = start + length + kHugePage;
  if (end > block + length) munmap(reinterpret_cast<void*>(block + length), end - (block + length));
  // Only advice: without huge pages the block is the same, in small pages.
#if defined(MADV_HUGEPAGE)
  madvise(reinterpret_cast<void*>(block), length, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<uint8_t*>(block);
}

struct Reserve {
  std::mutex lock;
  uint8_t* block[kKeptBlocks] = {};
  size_t size[kKeptBlocks] = {};
};

Reserve& TheReserve() {
  static Reserve* reserve = new Reserve;  // lives to the end, after every static user
  return *reserve;
}

}  // namespace

uint8_t* PixelBlockTake(size_t count, size_t* capacity) {
  if (count < kKeptFrom) return nullptr;
  Reserve& r = TheReserve();
  uint8_t* block = nullptr;
  {
    std::lock_guard<std::mutex> guard(r.lock);
    int best = -1;
    for (int i = 0; i < kKeptBlocks; ++i)
      if (r.block[i] && r.size[i] >= count && (best < 0 || r.size[i] < r.size[best])) best = i;
    if (best < 0) return nullptr;
    block = r.block[best];
    *capacity = r.size[best];
    r.block[best] = nullptr;
  }
  std::memset(block, 0, count);
  return block;
}

uint8_t* PixelBlockNew(size_t count) {
  if (Mapped(count)) return MapOnHugeBoundary(count);
  return static_cast<uint8_t*>(std::calloc(count, 1));
}

void PixelBlockFree(uint8_t* block, size_t capacity) {
  if (!block) return;
  if (Mapped(capacity)) munmap(block, MappedLength(capacity));
  else std::free(block);
}

void PixelBlockRelease(uint8_t* block, size_t capacity) {
  if (!block) return;
  if (capacity >= kKeptFrom) {
    Reserve& r = TheReserve();
    std::lock_guard<std::mutex> guard(r.lock);
    int smallest = 0;
    for (int i = 0; i < kKeptBlocks; ++i) {
      if (!r.block[i]) {
        smallest = i;
        break;
      }
      if (r.size[i] < r.size[smallest]) smallest = i;
    }
    if (!r.block[smallest] || r.size[smallest] < capacity) {
      std::swap(block, r.block[smallest]);
      std::swap(capacity, r.size[smallest]);
    }
  }
  PixelBlockFree(block, capacity);
}

}  // namespace vorlix
