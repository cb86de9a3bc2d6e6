// What the photo and hostile-input tests of vorlix-pack share: running the
// tool, reading a show's pictures back as the player would, and making
// pictures in memory with a known look.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "payload_fixture.h"

std::string Pack(const std::string& arguments);

struct PackedPicture {
  std::string name;
  std::string caption;
  Bytes jpeg;
};

// The pictures of a show, through the player's reader from the end of the player's image.
std::vector<PackedPicture> ReadPictures(const std::string& show);

// Decoded with the player's loader: 3 bytes a pixel (blue, green, red), top row first.
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;
  int Channel(int x, int y, int c) const { return bgr[(size_t(y) * width + x) * 3 + c]; }
};
bool DecodeJpeg(const Bytes& jpeg, Decoded* picture);

// An APP1 EXIF segment with the given orientation and DateTimeOriginal
// (empty: none) and ImageDescription, inserted after the stream's SOI.
Bytes WithExif(const Bytes& jpeg, int orientation, const std::string& date = "", const std::string& description = "");

// The smallest PE image the tool takes as a Windows player.
Bytes SmallestPe();
