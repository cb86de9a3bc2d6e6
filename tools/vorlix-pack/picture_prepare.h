// Each picture made ready for the show, across all cores: read once, turned
// upright, converted or reduced where asked, and then decoded with the
// player's own JPEG loader exactly as the show will hand it over, so that a
// picture that would not show is found by the tool and not by the audience.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input_file.h"
#include "picture_meta.h"

struct PrepareSettings {
  bool bottomUp = false;     // frame mode: the player decodes rows bottom-up
  bool check = true;         // decode what will be packed
  bool autoRotate = true;
  int quality = 92;
  int maxWidth = 0;          // 0: no limit
  int maxHeight = 0;
  uint32_t background = 0;   // 0x00BBGGRR, under transparent pixels
  int jobs = 0;              // 0: one per processor the process may use
  bool progress = false;
};

struct PreparedPicture {
  bool ok = false;
  std::string reason;         // why it cannot go into the show
  bool asIs = true;           // the file goes in byte for byte
  std::vector<uint8_t> jpeg;  // otherwise the stream to pack
  uint64_t fileSize = 0;
  uint64_t packedSize = 0;
  int32_t width = 0;          // as packed; 0 when unknown (no check)
  int32_t height = 0;
  bool rotated = false;
  bool lossless = false;      // turned without re-encoding
  bool converted = false;     // from another format
  bool reduced = false;
  bool colourConverted = false;  // from another RGB profile to sRGB
  uint64_t decodeBytes = 0;   // what the player holds to decode it
  PictureMeta meta;
  int64_t modified = 0;       // the file's modification time, seconds
  FileIdentity identity;
};

std::vector<PreparedPicture> PreparePictures(const std::vector<std::string>& paths, const PrepareSettings& settings);

// What a decode of `jpeg` costs the player, from its frame header; 0 when none is found.
uint64_t JpegDecodeBytes(const uint8_t* jpeg, size_t size);
