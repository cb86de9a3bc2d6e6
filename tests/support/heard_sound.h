// Waiting on what a music graph's sink has taken. The virtual screen's
// silent sink plays at the real pace, so the wait is in real time.
#pragma once

#include <unistd.h>

#include <cstdint>

#include "media_graph.h"

// Waits up to `limitMs` for the graph's sink to have taken `ms` of sound.
inline bool WaitForSound(const MediaGraph* graph, int64_t ms, int limitMs) {
  MediaHeard heard{};
  for (int waited = 0; waited < limitMs; waited += 10) {
    if (MediaGraphHeard(graph, &heard) == MEDIA_OK && heard.soundMs >= ms) return true;
    usleep(10000);
  }
  return MediaGraphHeard(graph, &heard) == MEDIA_OK && heard.soundMs >= ms;
}
