// The PE resource reader. The optional header's third data directory gives
// the resource table's address; each directory has a 16-byte header, then
// named and numeric entries of 8 bytes whose high bit marks a subdirectory;
// leaves give an address (relative to the image, turned into a file offset
// through the section table) and a size. A version resource is a tree of
// blocks, each a length, a value length, a type, a UTF-16 key and the value,
// with children after it, every part aligned on 4 bytes.
#include "pe_resources.h"

#include <fstream>
#include <iterator>

namespace {

struct Bytes {
  const std::vector<uint8_t>& data;
  bool Has(size_t at, size_t n) const { return at <= data.size() && n <= data.size() - at; }
  uint16_t U16(size_t at) const { return uint16_t(data[at] | data[at + 1] << 8); }
  uint32_t U32(size_t at) const { return uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16; }
};

struct Section {
  uint32_t address, size, fileOffset;
};

constexpr uint32_t kResourceDirectory = 2;
constexpr int kDepth = 3;  // type, name, language

bool FileOffset(const std::vector<Section>& sections, uint32_t rva, uint32_t& offset) {
  for (const Section& s : sections)
    if (rva >= s.address && rva - s.address < s.size) {
      offset = s.fileOffset + (rva - s.address);
      return true;
    }
  return false;
}

struct Walk {
  Bytes in;
  std::vector<Section> sections;
  uint32_t base = 0;  // file offset of the resource table
  std::vector<PeResource>& out;
  int budget = 4096;  // entries visited; a looping directory cannot run for ever

  bool Directory(uint32_t at, int level, PeResource path) {
    if (!in.Has(base + at, 16)) return false;
    const uint32_t count = uint32_t(in.U16(base + at + 12)) + in.U16(base + at + 14);
    for (uint32_t i = 0; i < count; ++i) {
      if (--budget < 0) return false;
      const size_t entry = base + at + 16 + size_t(i) * 8;
      if (!in.Has(entry, 8)) return false;
      const uint32_t name = in.U32(entry), target = in.U32(entry + 4);
      if (name & 0x80000000u) continue;
      PeResource here = path;
      (level == 0 ? here.type : level == 1 ? here.id : here.language) = name;
      const bool sub = (target & 0x80000000u) != 0;
      if (sub != (level + 1 < kDepth)) return false;
      if (sub ? !Directory(target & 0x7FFFFFFFu, level + 1, here) : !Leaf(target, here)) return false;
    }
    return true;
  }

  bool Leaf(uint32_t at, PeResource resource) {
    if (!in.Has(base + at, 16)) return false;
    uint32_t offset = 0;
    const uint32_t size = in.U32(base + at + 4);
    if (!FileOffset(sections, in.U32(base + at), offset) || !in.Has(offset, size)) return false;
    resource.bytes.assign(in.data.begin() + offset, in.data.begin() + offset + size);
    out.push_back(std::move(resource));
    return true;
  }
};

std::string Utf16Key(Bytes in, size_t at, size_t end, size_t& after) {
  std::string key;
  while (at + 2 <= end) {
    const uint16_t c = in.U16(at);
    at += 2;
    if (c == 0) break;
    key += c < 0x80 ? char(c) : '?';
  }
  after = (at + 3) & ~size_t(3);
  return key;
}

// One block at `at` (relative to the resource's start); children follow its value.
bool VersionBlock(Bytes in, size_t at, size_t end, const std::string& parent, VersionInfo& info, int depth) {
  if (depth > 4 || !in.Has(at, 6)) return false;
  const size_t length = in.U16(at), valueLength = in.U16(at + 2), type = in.U16(at + 4);
  if (length < 6 || at + length > end) return false;
  const size_t blockEnd = at + length;
  size_t value = 0;
  const std::string key = Utf16Key(in, at + 6, blockEnd, value);
  const size_t valueBytes = type == 1 ? valueLength * 2 : valueLength;
  if (value + valueBytes > blockEnd) return false;
  if (depth == 0) {
    if (key != "VS_VERSION_INFO" || valueBytes < 52) return false;
    info.signature = in.U32(value);
    for (int half = 0; half < 2; ++half) {
      const size_t ms = value + 8 + size_t(half) * 8;
      uint16_t* version = half ? info.productVersion : info.fileVersion;
      version[0] = in.U16(ms + 2), version[1] = in.U16(ms), version[2] = in.U16(ms + 6), version[3] = in.U16(ms + 4);
    }
    info.fileType = in.U32(value + 36);
  } else if (depth == 3 && parent == "StringFileInfo" && type == 1) {
    size_t unused = 0;
    info.strings[key] = Utf16Key(in, value, value + valueBytes, unused);
  }
  const std::string trail = depth == 1 ? key : parent;
  for (size_t child = (value + valueBytes + 3) & ~size_t(3); child + 6 <= blockEnd;) {
    const size_t childLength = in.U16(child);
    if (childLength == 0) break;
    if (!VersionBlock(in, child, blockEnd, trail, info, depth + 1)) return false;
    child = (child + childLength + 3) & ~size_t(3);
  }
  return true;
}

}  // namespace

bool ReadPeResources(const std::string& exe, std::vector<PeResource>& resources, std::string& why) {
  std::ifstream file(exe, std::ios::binary);
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const Bytes in{data};
  if (!in.Has(0, 64) || in.U16(0) != 0x5A4D) return why = "no MZ header", false;
  const uint32_t pe = in.U32(60);
  if (!in.Has(pe, 24) || in.U32(pe) != 0x00004550) return why = "no PE signature", false;
  const uint16_t sectionCount = in.U16(pe + 6), optionalSize = in.U16(pe + 20);
  const size_t optional = pe + 24;
  if (!in.Has(optional, optionalSize) || optionalSize < 2) return why = "short optional header", false;
  const bool plus = in.U16(optional) == 0x20B;
  const size_t directories = optional + (plus ? 112 : 96);
  if (directories + 8 * (kResourceDirectory + 1) > optional + optionalSize) return why = "no resource directory", false;
  const uint32_t resourceRva = in.U32(directories + 8 * kResourceDirectory);
  Walk walk{in, {}, 0, resources};
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const size_t s = optional + optionalSize + size_t(i) * 40;
    if (!in.Has(s, 40)) return why = "short section table", false;
    walk.sections.push_back({in.U32(s + 12), in.U32(s + 16), in.U32(s + 20)});
  }
  if (resourceRva == 0) return why = "no resources", false;
  if (!FileOffset(walk.sections, resourceRva, walk.base)) return why = "resource table outside the sections", false;
  if (!walk.Directory(0, 0, {})) return why = "damaged resource directory", false;
  return true;
}

bool ParseVersionInfo(const std::vector<uint8_t>& bytes, VersionInfo& info) {
  const Bytes in{bytes};
  return in.Has(0, 6) && VersionBlock(in, 0, bytes.size(), "", info, 0);
}
