// The fast row converters against the general one, on random rows, layouts
// and offsets; and the accelerated nearest-colour search against a scan.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "gdi/pixel_formats.h"

using namespace vorlix;

namespace {

const PixelFormat kFormats[] = {PixelFormat::Bits1, PixelFormat::Index8, PixelFormat::Rgb565, PixelFormat::Bgr24,
                                PixelFormat::Bgrx32};
int Bits(PixelFormat f) {
  const int bits[] = {1, 8, 16, 24, 32};
  return bits[int(f)];
}

// Distinct random colours, so that "pixels unchanged" and "nearest colour" agree.
void RandomTable(std::mt19937& rng, int count, ColourTable* t) {
  for (int i = 0; i < count; ++i) {
    uint32_t c;
    bool fresh;
    do {
      c = rng() & 0xFFFFFF;
      fresh = true;
      for (int j = 0; j < i; ++j) fresh = fresh && t->colours[j] != c;
    } while (!fresh);
    t->colours[i] = c;
  }
  t->count = count;
  t->update();
}

uint32_t SpareByteMask(PixelFormat f, size_t byte) {
  return f == PixelFormat::Bgrx32 && byte % 4 == 3 ? 0 : 0xFF;
}

}  // namespace

// VORLIX_GDI_SEED=n reruns one failing case.
TEST(PixelFormats, FastPathsMatchTheGeneralRoutine) {
  const char* forced = std::getenv("VORLIX_GDI_SEED");
  int cases = forced ? 1 : 3000;
  for (int k = 0; k < cases; ++k) {
    unsigned seed = forced ? unsigned(std::strtoul(forced, nullptr, 10)) : 1000u + unsigned(k);
    std::mt19937 rng(seed);
    PixelFormat from = kFormats[rng() % 5], to = kFormats[rng() % 5];
    ColourTable fromTable, toTable;
    RandomTable(rng, from == PixelFormat::Bits1 ? 2 : 1 + int(rng() % 256), &fromTable);
    if (rng() % 3 == 0 && Bits(from) == Bits(to))
      toTable = fromTable;
    else
      RandomTable(rng, to == PixelFormat::Bits1 ? 2 : 1 + int(rng() % 256), &toTable);
    PixelLayout a{from, &fromTable}, b{to, &toTable};
    int n = 1 + int(rng() % 70), sx = int(rng() % 20), dx = int(rng() % 20);
    if (seed % 4 == 0) n += 200;  // long enough for several steps of the widest vector paths
    if (seed % 8 == 1) n += 600;  // long enough for the stores that go around the cache
    std::vector<uint8_t> src(size_t((sx + n) * 4 + 8)), dstStart(size_t((dx + n) * 4 + 8)), dstGeneral;
    for (uint8_t& v : src) v = uint8_t(rng());
    if (from == PixelFormat::Index8)  // values within the table, as drawing writes them
      for (uint8_t& v : src) v = uint8_t(v % fromTable.count);
    for (uint8_t& v : dstStart) v = uint8_t(rng());
    dstGeneral = dstStart;
    RowConverter general;
    MakeRowConverter(a, b, ConverterChoice::General, &general);
    general(src.data(), sx, dstGeneral.data(), dx, n);
    // Each tier of vector paths the processor has, and none.
    for (ConverterChoice choice : {ConverterChoice::Fastest, ConverterChoice::UpToAvx2, ConverterChoice::Portable}) {
      RowConverter fast;
      MakeRowConverter(a, b, choice, &fast);
      std::vector<uint8_t> dstFast = dstStart;
      fast(src.data(), sx, dstFast.data(), dx, n);
      for (size_t i = 0; i < dstFast.size(); ++i) {
        // 32-bit copies keep the spare byte the general routine clears.
        uint32_t mask = (std::string(fast.name) == "copy 32-bit") ? SpareByteMask(to, i) : 0xFF;
        ASSERT_EQ(dstFast[i] & mask, dstGeneral[i] & mask)
            << "seed " << seed << " (" << fast.name << ", " << OpsOf(from).name << " to " << OpsOf(to).name
            << ") byte " << i;
      }
    }
  }
}

TEST(PixelFormats, NearestColourMatchesAFullScan) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    ColourTable t;
    int count = 1 + int(rng() % 256);
    for (int i = 0; i < count; ++i) t.colours[i] = rng() & 0xFFFFFF;
    if (round % 4 == 0) t.colours[count / 2] = t.colours[0];  // duplicates: the lower index wins
    t.count = count;
    t.update();
    for (int i = 0; i < 3000; ++i) {
      uint32_t c = rng() & 0xFFFFFF;
      ASSERT_EQ(t.nearest.find(c), t.nearest.findByScan(c)) << "round " << round << " colour " << c;
    }
    for (int i = 0; i < count; ++i) ASSERT_EQ(t.colours[t.nearest.find(t.colours[i])], t.colours[i]);
  }
}

TEST(PixelFormats, EncodeAndFetchRoundTrip) {
  struct Case {
    PixelFormat format;
    uint32_t colour, shown;
  } cases[] = {
      {PixelFormat::Bgrx32, 0x123456, 0x123456},
      {PixelFormat::Bgr24, 0xABCDEF, 0xABCDEF},
      {PixelFormat::Rgb565, 0xFFFFFF, 0xFFFFFF},
      {PixelFormat::Rgb565, 0x000000, 0x000000},
      {PixelFormat::Rgb565, 0x84C2A1, 0x84C3A5},  // 5-6-5 truncates, then widens by bit replication
  };
  for (const Case& c : cases) {
    uint8_t row[8] = {};
    const FormatOps& ops = OpsOf(c.format);
    ops.fill(row, 1, 1, ops.encode(c.colour, nullptr));
    uint32_t out;
    ops.fetch(row, 1, 1, &out, nullptr);
    EXPECT_EQ(out, c.shown) << ops.name;
  }
}

// Long fills take wide stores; they must set exactly the pixels one-by-one
// fills set.
TEST(PixelFormats, RunFillsMatchPixelByPixelFills) {
  std::mt19937 rng(99);
  for (int k = 0; k < 2000; ++k) {
    PixelFormat f = kFormats[rng() % 5];
    int x = int(rng() % 40), n = int(rng() % 300);
    uint32_t pixel = OpsOf(f).encode(rng() & 0xFFFFFF, nullptr);
    std::vector<uint8_t> wide(size_t((x + n) * 4 + 16)), single;
    for (uint8_t& v : wide) v = uint8_t(rng());
    single = wide;
    OpsOf(f).fill(wide.data(), x, n, pixel);
    for (int i = 0; i < n; ++i) OpsOf(f).fill(single.data(), x + i, 1, pixel);
    ASSERT_EQ(wide, single) << OpsOf(f).name << " x " << x << " n " << n;
  }
}
