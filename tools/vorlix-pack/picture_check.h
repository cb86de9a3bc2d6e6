// Decoding every picture with the player's own JPEG loader before a show is
// written, across all cores, so that a picture that would not show is found
// by the tool and not by the audience.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PictureCheck {
  uint16_t result;  // IMG_OK or the loader's code; IMG_BAD_STREAM when the file cannot be opened
  int32_t width;
  int32_t height;
};

// Decodes each file as the player would (bottom-up rows in frame mode).
std::vector<PictureCheck> CheckPictures(const std::vector<std::string>& paths, bool bottomUp, int jobs,
                                        bool progress);

// A reason for a failed check, for the user.
const char* PictureCheckText(uint16_t result);
