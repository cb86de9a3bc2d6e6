// The resources of a PE file read back as Explorer finds them: the resource
// directory's three levels (type, name, language) down to the bytes of each
// resource, and the version information's fixed block and strings. A small
// reader of our own, so a test can say what a built executable holds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PeResource {
  uint32_t type = 0, id = 0, language = 0;  // named resources are left out
  std::vector<uint8_t> bytes;
};

// Every resource with numeric type and id in `exe`; false with `why` when
// the file is not a PE image or its resource directory is damaged.
bool ReadPeResources(const std::string& exe, std::vector<PeResource>& resources, std::string& why);

struct VersionInfo {
  uint32_t signature = 0;                    // 0xFEEF04BD in a sound block
  uint16_t fileVersion[4] = {}, productVersion[4] = {};
  uint32_t fileType = 0;
  std::map<std::string, std::string> strings;  // StringFileInfo, all tables, ASCII only
};

// Parses an RT_VERSION resource; false when its blocks do not fit together.
bool ParseVersionInfo(const std::vector<uint8_t>& bytes, VersionInfo& info);
