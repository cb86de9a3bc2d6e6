// The sound an encoder is given, counted where it goes in: the samples a
// channel at the encoder's own rate, after any resampling, which is what an
// MP3's Info frame needs to say where the music ends.
#pragma once

#include <atomic>
#include <cstdint>

#include <gst/gst.h>

struct EncoderInput {
  std::atomic<int64_t> samples{0};    // a channel
  std::atomic<int> rate{0};           // Hz
  std::atomic<int> frameBytes{0};     // a sample of every channel, from the caps
};

// Counts what reaches `encoder`'s sink pad into `input`, which must outlive
// the pipeline's run. The encoder takes interleaved 16-bit samples (as
// lamemp3enc does). False when the element has no sink pad.
bool CountEncoderInput(GstElement* encoder, EncoderInput* input);
