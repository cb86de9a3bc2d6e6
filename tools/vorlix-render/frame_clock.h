// Where each frame of the video sits in the show's virtual time, and in the
// video's own. The virtual clock counts whole milliseconds and the screen
// stands still between them, so frame k shows the screen through the
// millisecond that starts ⌊k·1000/fps⌋ ms after the first picture (a scripted
// snapshot at the end of that millisecond records the same screen), and is
// presented at exactly k/fps seconds. Sound follows the frames sample for
// sample, so both streams end together.
#pragma once

#include <cstdint>

constexpr uint32_t RENDER_AUDIO_RATE = 48000;
constexpr uint32_t RENDER_AUDIO_CHANNELS = 2;

// Milliseconds from the first picture to the moment frame k shows.
inline uint64_t FrameOffsetMs(uint64_t k, uint32_t fps) { return k * 1000 / fps; }

// Frames of a show lasting `lengthMs`: every frame whose moment comes before the end.
inline uint64_t FramesForLength(uint64_t lengthMs, uint32_t fps) { return (lengthMs * fps + 999) / 1000; }

// Presentation time of frame k in nanoseconds.
inline uint64_t FrameTimeNs(uint64_t k, uint32_t fps) { return k * 1000000000ull / fps; }

// Audio sample frames (one sample per channel) from the start to frame k.
inline uint64_t AudioSamplesBefore(uint64_t k, uint32_t fps) { return k * RENDER_AUDIO_RATE / fps; }
