// The show to render, read by the player's own payload reader from the file
// given on the command line: the settings and entry table into a SlideShow
// record, as the player's start-up fills it, and the music's bytes kept in
// memory for the encoder instead of written to the temporary folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "slide_show.h"

// Owns the record until a slideshow window takes it (see TakeShow).
struct ShowInput {
  SlideShow* show = nullptr;  // heap record, as the player allocates it
  std::vector<uint8_t> music;  // empty without music
  std::string musicName;

  ShowInput() = default;
  ~ShowInput();
  ShowInput(const ShowInput&) = delete;
  ShowInput& operator=(const ShowInput&) = delete;
  // The record for the slideshow window, which releases it from then on.
  SlideShow* TakeShow() {
    SlideShow* taken = show;
    show = nullptr;
    return taken;
  }
};

// Reads `path`; false with a message in `error` (the file cannot be opened,
// carries no show, is damaged, or holds no picture).
bool ReadShowInput(const std::string& path, ShowInput* input, std::string* error);

// Releases a record that never went to a slideshow window; the owner's
// destructor does, so a caller needs it only to let go early.
void ReleaseShowInput(ShowInput* input);
