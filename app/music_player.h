// The show's music: a thin owner of the platform's media graph that plays
// the extracted music file once from the start of the show until the
// slideshow window goes. It has no controls and does not notice the end of
// the music; a file that is missing or cannot be played leaves it silent.
#pragma once

#include <cstdint>

#include "windows.h"

struct MediaGraph;

class MusicPlayer {
 public:
  MusicPlayer();
  virtual ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  MediaGraph* graph = nullptr;
  uint8_t ready = 0;  // nonzero once the file has been rendered into the graph
};

// Each of these accepts a missing player and then does nothing (returning 0).
MusicPlayer* MusicPlayerNew();
// Builds the graph for the file at `path`; 0 on success, else a media result
// code.
int32_t MusicPlayerOpen(MusicPlayer* player, const WCHAR* path);
void MusicPlayerPlay(MusicPlayer* player);
// Stops the music, releases the graph and deletes the player.
void MusicPlayerDelete(MusicPlayer* player);
