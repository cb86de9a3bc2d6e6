// The reserve of large pixel blocks behind ZeroedBytes: a few blocks of a
// megabyte or more, the largest released, each handed to the smallest
// request it holds. A block is cleared as it is handed out again, and only
// as far as the request reaches: most blocks released are never asked for
// again (those of a window closing as the program ends, the smaller ones
// the reserve lets go), and clearing them on the way in cost the end of a
// show a pass over every frame it held. Surfaces are made and dropped on
// several threads (the drawing of a frame may happen off the interface
// thread), so one lock guards the reserve.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "internal/surface.h"

namespace vorlix {
namespace {

constexpr size_t kKeptFrom = size_t(1) << 20;
constexpr int kKeptBlocks = 4;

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
  std::free(block);
}

}  // namespace vorlix
