// The memory behind DIB sections and screen surfaces: blocks of every size
// come zeroed and whole (from the C library, the reserve, or mapped on a
// huge-page boundary), keep their bytes when they grow, and give every byte
// of address space back, however often a show makes and drops its frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "internal/surface.h"

namespace {

using vorlix::ZeroedBytes;

bool AllZero(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (bytes[i]) return false;
  return true;
}

// The process's address space, in kB.
long AddressSpaceKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  return -1;
}

constexpr size_t kMb = size_t(1) << 20;

TEST(PixelBlocks, EverySizeComesZeroedWholeAndKeepsItsBytesAsItGrows) {
  // Small, kept by the reserve, one huge page exactly and just past it,
  // and a 4K frame of 24-bit rows with an odd tail.
  const size_t sizes[] = {100, kMb + 3, 2 * kMb, 2 * kMb + 1, size_t(3840) * 2160 * 3 + 7};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    for (int round = 0; round < 2; ++round) {  // fresh, then from the reserve after a dirty drop
      ZeroedBytes block;
      block.assign(size, 0);
      ASSERT_EQ(block.size(), size);
      ASSERT_TRUE(AllZero(block.data(), size));
      std::memset(block.data(), 0xA5, size);  // every byte is ours to write
      block.resize(size + 3 * kMb + 5);
      ASSERT_EQ(block.size(), size + 3 * kMb + 5);
      EXPECT_EQ(block[0], 0xA5);
      EXPECT_EQ(block[size - 1], 0xA5);
      EXPECT_TRUE(AllZero(block.data() + size, 3 * kMb + 5));
      std::memset(block.data(), 0x5A, block.size());
    }
  }
}

TEST(PixelBlocks, MakingAndDroppingFramesGivesBackAllTheAddressSpace) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed blocks for a while, in address space of its own";
#endif
  const size_t sizes[] = {3 * kMb + 11, 5 * kMb + 4097, 7 * kMb, 9 * kMb + 1, 11 * kMb + 2 * kMb / 3};
  auto churn = [&](int rounds) {
    for (int round = 0; round < rounds; ++round)
      for (size_t size : sizes) {
        ZeroedBytes block;
        block.assign(size, 0);
        block[size - 1] = 1;
        ZeroedBytes unused;
        unused.assign(size / 2 + 4 * kMb, 0);
        unused.freeUnused();
      }
  };
  churn(3);  // the reserve fills with what it keeps
  const long before = AddressSpaceKb();
  ASSERT_GT(before, 0);
  churn(40);
  const long after = AddressSpaceKb();
  // A block whose mapping were not given back whole would leave at least a
  // page of it each time (a page short: 800 kB over these rounds).
  EXPECT_LE(after - before, 256) << "kB of address space kept by blocks made and dropped";
}

}  // namespace
