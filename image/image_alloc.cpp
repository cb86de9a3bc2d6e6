// The image core's allocator door: plain malloc, with a per-thread failure
// countdown for tests and a per-thread live-byte count for benchmarks. Sizes of
// released blocks come from the C library, so blocks carry no header.
//
// Pictures come one after another at much the same size, and a block of
// many megabytes is mapped fresh by the C library each time it is asked for
// (every page faulted in again, then returned). So the largest blocks
// released are kept, a few at most, for the next request they can hold.
// A fresh block of that size asks the kernel for huge pages where it has
// them: a decoded photo of 24 million pixels is 72 MB, which in small pages
// is 18,000 faults as it is written and as many pages for the kernel to give
// back when the program ends.
#include "image/image_alloc.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "image/block_size.h"

namespace {

struct AllocKnobs {
  int allowed = -1;  // allocations left before failing; negative = unlimited
  bool counting = false;
  size_t live = 0;
  size_t peak = 0;
};

thread_local AllocKnobs knobs;

constexpr size_t kKeptFrom = size_t(1) << 20;  // smaller blocks are cheap to get again
constexpr int kKeptBlocks = 2;

struct KeptBlocks {
  std::mutex lock;
  void* block[kKeptBlocks] = {};
  size_t size[kKeptBlocks] = {};
};

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

// Only advice, for the whole huge pages inside the block: without them the
// block is the same, in small pages. The sanitizers' allocator keeps its
// own watch over these blocks and is left alone.
void AdviseHugePages(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__)
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)block, (void)bytes, (void)kHugePage;
#endif
}

KeptBlocks& Kept() {
  static KeptBlocks* kept = new KeptBlocks;  // lives to the end, after every static user
  return *kept;
}

// The smallest kept block that holds `bytes`, taken out of the reserve.
void* TakeKept(size_t bytes) {
  KeptBlocks& k = Kept();
  std::lock_guard<std::mutex> guard(k.lock);
  int best = -1;
  for (int i = 0; i < kKeptBlocks; ++i)
    if (k.block[i] && k.size[i] >= bytes && (best < 0 || k.size[i] < k.size[best])) best = i;
  if (best < 0) return nullptr;
  void* block = k.block[best];
  k.block[best] = nullptr;
  return block;
}

// Keeps a large block in place of the smallest kept one; returns the block
// to free instead (the smaller of the two), or null.
void* Keep(void* block, size_t size) {
  KeptBlocks& k = Kept();
  std::lock_guard<std::mutex> guard(k.lock);
  int smallest = 0;
  for (int i = 0; i < kKeptBlocks; ++i) {
    if (!k.block[i]) {
      smallest = i;
      break;
    }
    if (k.size[i] < k.size[smallest]) smallest = i;
  }
  if (k.block[smallest] && k.size[smallest] >= size) return block;
  void* out = k.block[smallest];
  k.block[smallest] = block;
  k.size[smallest] = size;
  return out;
}

}  // namespace

void* ImageAlloc(size_t bytes) {
  if (knobs.allowed == 0) return nullptr;
  if (knobs.allowed > 0) --knobs.allowed;
  void* block = bytes >= kKeptFrom ? TakeKept(bytes) : nullptr;
  if (!block) {
    block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block && bytes >= 2 * kHugePage) AdviseHugePages(block, bytes);
  }
  if (block != nullptr && knobs.counting) {
    knobs.live += ImageBlockSize(block);
    knobs.peak = std::max(knobs.peak, knobs.live);
  }
  return block;
}

void ImageRelease(void* block) {
  if (block == nullptr) return;
  const size_t size = ImageBlockSize(block);
  if (knobs.counting) knobs.live -= std::min(knobs.live, size);
  std::free(size >= kKeptFrom ? Keep(block, size) : block);
}

void ImageFailAllocationsAfter(int count) { knobs.allowed = count; }

void ImageStartCounting() {
  knobs.counting = true;
  knobs.live = 0;
  knobs.peak = 0;
}

size_t ImagePeakBytes() { return knobs.peak; }
