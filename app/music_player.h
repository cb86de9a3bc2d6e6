// The show's music: a thin owner of the platform's media graph that plays
// the extracted music file from the start of the show until the slideshow
// window goes, once, or over and over for a show that loops its music. It
// has no other controls; a file that is missing or cannot be played leaves
// it silent.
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
  uint8_t loop = 0;   // nonzero: the music starts again at its end
};

// Each of these accepts a missing player and then does nothing (returning 0).
MusicPlayer* MusicPlayerNew();
// Whether the music starts again at its end; set before MusicPlayerOpen.
void MusicPlayerSetLoop(MusicPlayer* player, int loop);
// Builds the graph for the file at `path`; 0 on success, else a media result
// code.
int32_t MusicPlayerOpen(MusicPlayer* player, const WCHAR* path);
void MusicPlayerPlay(MusicPlayer* player);
// Stops the music, releases the graph and deletes the player.
void MusicPlayerDelete(MusicPlayer* player);
