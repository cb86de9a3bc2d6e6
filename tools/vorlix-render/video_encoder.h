// The encoding pipeline: frames and sound go in from the player's thread
// with their presentation times, GStreamer converts, encodes and muxes them
// on threads of its own, and the file is complete once Finish returns true.
// Pushing blocks while the encoder is a few frames behind, which keeps
// memory bounded however long the show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "encoder_plan.h"
#include "screen_frame.h"

struct VideoEncoder;

struct EncoderSettings {
  std::string path;  // the file written
  std::string scratch;  // where the muxer may keep a scratch file
  int width = 0;
  int height = 0;
  uint32_t fps = 30;
  EncoderPlan plan;
  int threads = 1;
};

// Starts GStreamer once for the process; false when it cannot be started.
bool StartGstreamer(std::string* error);

// Releases what GStreamer keeps for the process; nothing of it may be used after.
void StopGstreamer();

// Null with a message when the pipeline cannot be built or started.
VideoEncoder* EncoderStart(const EncoderSettings& settings, std::string* error);
// Frame `index` (from 0, in order). False once the encoder has failed.
bool EncoderPushFrame(VideoEncoder* encoder, uint64_t index, const ScreenFrame& frame);
// Interleaved 16-bit stereo at the render rate, following what came before.
bool EncoderPushAudio(VideoEncoder* encoder, const int16_t* samples, uint64_t sampleFrames);
// The failure that stopped the encoder, empty while it works.
std::string EncoderError(VideoEncoder* encoder);
// Ends both streams and waits until the file is written; false with a message.
bool EncoderFinish(VideoEncoder* encoder, std::string* error);
// Stops whatever runs and releases everything.
void EncoderRelease(VideoEncoder* encoder);

struct EncoderReleaser {
  void operator()(VideoEncoder* encoder) const { EncoderRelease(encoder); }
};
// The encoder's owner: stopped and released on every path out.
using EncoderOwner = std::unique_ptr<VideoEncoder, EncoderReleaser>;
