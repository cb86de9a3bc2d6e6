// Pictures that cannot go into a show as they are (another format, or larger
// than --max-size) become JPEG through libvips: turned upright, reduced with
// a Lanczos filter to fit the box, converted to sRGB (from the embedded colour
// profile where there is one other than sRGB), alpha flattened onto the
// show's background, encoded at the chosen quality.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture_meta.h"

struct ConvertRequest {
  int maxWidth = 0;       // 0: no limit
  int maxHeight = 0;
  bool autoRotate = true;
  int quality = 92;
  uint32_t background = 0;  // 0x00BBGGRR
  int chroma = 0;           // 0: the encoder's choice; 1: 4:4:4; 2: subsampled (a JPEG source's own)
};

struct ConvertResult {
  std::vector<uint8_t> jpeg;
  int sourceWidth = 0;   // as stored, before turning
  int sourceHeight = 0;
  bool reduced = false;
  bool rotated = false;
  bool colourConverted = false;  // from another RGB profile to sRGB
  PictureMeta meta;      // what the source's metadata says
};

// Starts libvips once per process (the conversions do so themselves when
// needed); false when it cannot.
bool ConvertStart(const char* program);

// Whether some loader takes these bytes; `error` gives the loader's reason.
bool ConvertCanLoad(const std::vector<uint8_t>& bytes, std::string* error);

// The size a loader reads from the header alone (before any turn).
bool ConvertHeaderSize(const std::vector<uint8_t>& bytes, int* width, int* height, std::string* error);

bool ConvertToJpeg(const std::vector<uint8_t>& bytes, const ConvertRequest& request, ConvertResult* result,
                   std::string* error);
