// What each video format is made of: the GStreamer elements that encode and
// mux it, the Debian package that brings each, and the settings each
// quality level gives them. Everything is checked before the show starts,
// so a missing encoder is named at once, with the package to install.
#pragma once

#include <string>

#include "render_options.h"

struct EncoderPlan {
  std::string video;   // converter caps and encoder, a gst-launch fragment
  std::string audio;   // audio encoder fragment
  std::string muxer;   // muxer fragment
};

struct PlanSize {
  int width;
  int height;
  int fps;
};

// The plan for `format` at `quality` with `threads` threads, or false with
// a message naming the missing element and its Debian package.
bool PlanEncoder(VideoFormat format, VideoQuality quality, const PlanSize& size, int threads, EncoderPlan* plan,
                 std::string* error);
