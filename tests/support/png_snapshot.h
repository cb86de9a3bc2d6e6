// Snapshots read back for tests: the virtual screen writes PNG files, and a
// test compares their pixels with what it drew.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows from the top
  uint32_t at(int x, int y) const {  // 0x00RRGGBB
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

// Reads the PNG at `path` as 8-bit RGB; false when it cannot.
bool ReadPng(const std::string& path, Image& image);
