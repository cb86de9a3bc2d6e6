// The image end is the furthest byte any header accounts for. For ELF that is
// the maximum over the ends of the section-header table, the program-header
// table, every section that occupies file space and every segment's file
// part; linkers put the section-header table last, but nothing requires it.
// For PE it is the furthest end of the headers and of each section's raw data.
#include "image_end.h"

#include <algorithm>
#include <cstring>

#include "payload_bytes.h"

namespace {

bool ReadAt(FILE* file, int64_t offset, void* buffer, size_t size) {
  return fseeko(file, offset, SEEK_SET) == 0 && fread(buffer, 1, size, file) == size;
}

uint64_t GetU64(const uint8_t* p) { return PayloadGetU32(p) | static_cast<uint64_t>(PayloadGetU32(p + 4)) << 32; }
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Field offsets of the ELF header and tables for one word size.
struct ElfShape {
  bool wide;
  uint64_t Word(const uint8_t* p) const { return wide ? GetU64(p) : PayloadGetU32(p); }
};

// Lenient: a table entry that cannot be read is passed over (the table's own
// extent still counts), so a cut-short file still tells where its image ends.
int64_t ElfEnd(FILE* file, const uint8_t* e, bool lenient) {
  ElfShape shape{e[4] == 2};
  uint64_t phoff = shape.Word(e + (shape.wide ? 32 : 28));
  uint64_t shoff = shape.Word(e + (shape.wide ? 40 : 32));
  int base = shape.wide ? 54 : 42;
  uint16_t phentsize = GetU16(e + base), phnum = GetU16(e + base + 2);
  uint16_t shentsize = GetU16(e + base + 4), shnum = GetU16(e + base + 6);
  uint64_t end = shape.wide ? 64 : 52;
  if (phnum > 0) end = std::max<uint64_t>(end, phoff + static_cast<uint64_t>(phentsize) * phnum);
  if (shnum > 0) end = std::max<uint64_t>(end, shoff + static_cast<uint64_t>(shentsize) * shnum);
  uint8_t entry[64];
  size_t phSize = shape.wide ? 56 : 32, shSize = shape.wide ? 64 : 40;
  if ((phnum > 0 && phentsize < phSize) || (shnum > 0 && shentsize < shSize)) return -1;
  for (uint16_t i = 0; i < phnum; ++i) {
    if (!ReadAt(file, phoff + static_cast<uint64_t>(i) * phentsize, entry, phSize)) {
      if (lenient) continue;
      return -1;
    }
    uint64_t offset = shape.Word(entry + (shape.wide ? 8 : 4));
    uint64_t fileSize = shape.Word(entry + (shape.wide ? 32 : 16));
    end = std::max(end, offset + fileSize);
  }
  for (uint16_t i = 0; i < shnum; ++i) {
    if (!ReadAt(file, shoff + static_cast<uint64_t>(i) * shentsize, entry, shSize)) {
      if (lenient) continue;
      return -1;
    }
    constexpr uint32_t SHT_NOBITS_TYPE = 8;
    if (PayloadGetU32(entry + 4) == SHT_NOBITS_TYPE) continue;
    uint64_t offset = shape.Word(entry + (shape.wide ? 24 : 16));
    uint64_t size = shape.Word(entry + (shape.wide ? 32 : 20));
    end = std::max(end, offset + size);
  }
  return end > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(end);
}

int64_t PeEnd(FILE* file, const uint8_t* dos, bool lenient) {
  uint32_t peOffset = PayloadGetU32(dos + 0x3C);
  uint8_t coff[24];
  if (!ReadAt(file, peOffset, coff, sizeof coff) || memcmp(coff, "PE\0\0", 4) != 0) return -1;
  uint16_t sections = GetU16(coff + 6), optionalSize = GetU16(coff + 20);
  uint8_t optional[64];
  if (optionalSize < 64 || !ReadAt(file, peOffset + 24, optional, sizeof optional)) return -1;
  uint64_t end = PayloadGetU32(optional + 60);  // SizeOfHeaders
  int64_t table = static_cast<int64_t>(peOffset) + 24 + optionalSize;
  for (uint16_t i = 0; i < sections; ++i) {
    uint8_t section[40];
    if (!ReadAt(file, table + 40 * i, section, sizeof section)) {
      if (lenient) break;
      return -1;
    }
    uint64_t rawSize = PayloadGetU32(section + 16), rawOffset = PayloadGetU32(section + 20);
    if (rawSize > 0) end = std::max(end, rawOffset + rawSize);
  }
  return static_cast<int64_t>(end);
}

int64_t HeaderEnd(FILE* file, bool lenient) {
  uint8_t head[64];
  if (!ReadAt(file, 0, head, sizeof head)) return -1;
  if (memcmp(head, "\x7F" "ELF", 4) == 0 && (head[4] == 1 || head[4] == 2) && head[5] == 1) {
    return ElfEnd(file, head, lenient);
  }
  if (head[0] == 'M' && head[1] == 'Z') return PeEnd(file, head, lenient);
  return -1;
}

}  // namespace

int64_t ExecutableImageEnd(FILE* file) {
  int64_t end = HeaderEnd(file, false);
  if (end < 0 || fseeko(file, 0, SEEK_END) != 0 || end > ftello(file)) return -1;
  return end;
}

int64_t ExecutableImageClaimedEnd(FILE* file) { return HeaderEnd(file, true); }
