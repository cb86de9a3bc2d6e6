// The show to render, read by the player's own payload reader from the file
// given on the command line: the settings and entry table into a SlideShow
// record, as the player's start-up fills it, and the music's bytes kept in
// memory for the encoder instead of written to the temporary folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "slide_show.h"

struct ShowInput {
  SlideShow* show = nullptr;  // heap record, as the player allocates it; the slideshow window takes it
  std::vector<uint8_t> music;  // empty without music
  std::string musicName;
};

// Reads `path`; false with a message in `error` (the file cannot be opened,
// carries no show, is damaged, or holds no picture).
bool ReadShowInput(const std::string& path, ShowInput* input, std::string* error);

// Releases a record that never went to a slideshow window.
void ReleaseShowInput(ShowInput* input);
