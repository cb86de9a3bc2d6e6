// The image core's allocator door: plain malloc, with a per-thread failure
// countdown for tests and a per-thread live-byte count for benchmarks. Sizes of
// released blocks come from the C library, so blocks carry no header.
#include "image/image_alloc.h"

#include <algorithm>
#include <cstdlib>

#include "image/block_size.h"

namespace {

struct AllocKnobs {
  int allowed = -1;  // allocations left before failing; negative = unlimited
  bool counting = false;
  size_t live = 0;
  size_t peak = 0;
};

thread_local AllocKnobs knobs;

}  // namespace

void* ImageAlloc(size_t bytes) {
  if (knobs.allowed == 0) return nullptr;
  if (knobs.allowed > 0) --knobs.allowed;
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block != nullptr && knobs.counting) {
    knobs.live += ImageBlockSize(block);
    knobs.peak = std::max(knobs.peak, knobs.live);
  }
  return block;
}

void ImageRelease(void* block) {
  if (block == nullptr) return;
  if (knobs.counting) knobs.live -= std::min(knobs.live, ImageBlockSize(block));
  std::free(block);
}

void ImageFailAllocationsAfter(int count) { knobs.allowed = count; }

void ImageStartCounting() {
  knobs.counting = true;
  knobs.live = 0;
  knobs.peak = 0;
}

size_t ImagePeakBytes() { return knobs.peak; }
