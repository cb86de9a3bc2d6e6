// The music engine: a graph that plays one sound file from a path, once or
// over and over. The slideshow asks for nothing else: no seeking, volume or
// end notice. On Windows this is DirectShow's filter graph; on Linux the
// platform builds it on GStreamer. Results are small codes, 0 = success.
//
// On the virtual screen the graph plays into a silent sink, so a show with
// music runs headless and the same every time.
#pragma once

#include <cstdint>

#include "windows.h"

struct MediaGraph;

enum MediaResult : int32_t {
  MEDIA_OK = 0,
  MEDIA_NO_ENGINE = 1,      // the media framework or its player element is missing
  MEDIA_BAD_ARGUMENT = 2,   // no graph, no path, or a path that cannot be converted
  MEDIA_CANNOT_RENDER = 3,  // the file is missing, unreadable or in no playable format
  MEDIA_FAILED = 4,         // the graph refused to start or stop
};

// A new, empty graph in `*graph` (null on failure).
int32_t MediaGraphCreate(MediaGraph** graph);
// Opens the file at `path` (UTF-16 units, NUL-terminated) and prepares it for
// playing; returns once the file is known to play or known not to.
int32_t MediaGraphRenderFile(MediaGraph* graph, const WCHAR* path);
// Starts playing a rendered file from where it stands (the start, at first).
int32_t MediaGraphRun(MediaGraph* graph);
// Whether the file starts again at its end, without a gap a listener hears,
// until the graph is stopped; off at first. Set it before rendering: a short
// file may be wholly decoded, and its end known, while it is rendered.
int32_t MediaGraphSetLooping(MediaGraph* graph, BOOL looping);
// How often the file has been given again to follow its end since it was
// rendered (a round ahead of what is heard: the next round is queued while
// the current one still plays).
int32_t MediaGraphRestarts(const MediaGraph* graph);
// On the virtual screen, what the silent sink has taken so far, as a
// listener would have heard it: how much sound, and the longest break in
// it, whether in the sound's own timeline between one stretch and the next
// or as silent samples between sounding ones (where a loop that is not
// gapless leaves silence; a file that is silence throughout has no break).
// Zero elsewhere, and before Run.
struct MediaHeard {
  int64_t soundMs;
  int64_t longestBreakMs;
};
int32_t MediaGraphHeard(const MediaGraph* graph, MediaHeard* heard);
// Stops playing and lets go of the sound device.
int32_t MediaGraphStop(MediaGraph* graph);
// Stops and releases the graph; null is allowed.
void MediaGraphRelease(MediaGraph* graph);
