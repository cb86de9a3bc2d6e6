// A surface: a rectangle of pixels that drawing goes into. A top-level
// window's surface is at the screen's depth; a DIB section is a surface over
// memory that its owner reads and writes directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "region.h"
#include "win32/gdi.h"

namespace vorlix {

// Large pixel blocks released are kept, a few, for the next request they can
// hold: a full-screen section is made as often as a picture is shown, and a
// block of megabytes from the C library comes as fresh pages, every one
// faulted in again. Null when none is kept that holds `count`; `capacity`
// receives the size of the block handed out, whose first `count` bytes are
// zero.
uint8_t* PixelBlockTake(size_t count, size_t* capacity);
// Keeps the block or frees it.
void PixelBlockRelease(uint8_t* block, size_t capacity);
// A block of `count` zero bytes fresh from the system, null when the memory
// is not there; and its freeing, past the reserve.
uint8_t* PixelBlockNew(size_t count);
void PixelBlockFree(uint8_t* block, size_t capacity);

// Zero-filled pixel memory: from the reserve above (cleared as it is handed
// out) or fresh, as zero pages.
class ZeroedBytes {
 public:
  ZeroedBytes() = default;
  ZeroedBytes(const ZeroedBytes&) = delete;
  ZeroedBytes& operator=(const ZeroedBytes&) = delete;
  ZeroedBytes(ZeroedBytes&& other) noexcept { swap(other); }
  ZeroedBytes& operator=(ZeroedBytes&& other) noexcept {
    ZeroedBytes gone(std::move(*this));
    swap(other);
    return *this;
  }
  ~ZeroedBytes() { PixelBlockRelease(block_, capacity_); }
  // Replaces the block by `count` bytes of zero; throws std::bad_alloc when the
  // memory is not there, as the vector it stands in for did.
  void assign(size_t count, uint8_t) {
    const size_t want = count ? count : 1;
    size_t capacity = 0;
    uint8_t* block = PixelBlockTake(want, &capacity);
    if (!block) {
      block = PixelBlockNew(want);
      if (!block) throw std::bad_alloc();
      capacity = want;
    }
    PixelBlockRelease(block_, capacity_);
    block_ = block, capacity_ = capacity, size_ = count;
  }
  // Grows or shrinks the block, keeping its first bytes; new bytes are zero.
  void resize(size_t count) {
    ZeroedBytes bigger;
    bigger.assign(count, 0);
    if (size_) std::memcpy(bigger.data(), data(), count < size_ ? count : size_);
    *this = std::move(bigger);
  }
  // Gives the block back, past the reserve: pages never written cost
  // nothing there, and the reserve would clear each of them for the next
  // request it took.
  void freeUnused() {
    PixelBlockFree(block_, capacity_);
    block_ = nullptr, size_ = 0, capacity_ = 0;
  }
  uint8_t* data() { return block_; }
  const uint8_t* data() const { return block_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t& operator[](size_t i) { return block_[i]; }
  uint8_t* begin() { return data(); }
  uint8_t* end() { return data() + size_; }

 private:
  void swap(ZeroedBytes& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }
  uint8_t* block_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

struct Surface {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;      // 1, 8, 16 (5-6-5), 24 (B, G, R) or 32 (B, G, R, x)
  ptrdiff_t stride = 0;       // bytes from one row to the one below it; negative for bottom-up memory
  uint8_t* top = nullptr;     // the first byte of the top row
  ZeroedBytes owned;          // the pixels, when the surface owns them
  // 8-bit pixels of a screen surface are indices into the system palette;
  // 1- and 8-bit DIB sections carry their own colour table instead.
  bool devicePalette = false;
  std::vector<RGBQUAD> colours;
  Region dirty;               // screen surfaces: changed since the last present

  uint8_t* row(int y) { return top + y * stride; }
  const uint8_t* row(int y) const { return top + y * stride; }
  RECT bounds() const { return RECT{0, 0, width, height}; }
};

// Bytes in one row of a DIB of the given width and depth (padded to 4 bytes).
inline size_t DibRowBytes(int width, int bitsPerPixel) {
  return ((size_t(width) * size_t(bitsPerPixel) + 31) / 32) * 4;
}

}  // namespace vorlix
