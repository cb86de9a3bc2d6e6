// The command line of vorlix-render: which show, where the video goes, and
// how it is made (screen size, frame rate, container and codecs, quality,
// and the time each picture stays).
#pragma once

#include <string>

enum class VideoFormat {
  Mp4,          // H.264 and AAC in MP4: plays on phones, televisions and web pages
  WebmVp9,      // VP9 and Opus in WebM
  WebmAv1,      // AV1 and Opus in WebM
  MkvLossless,  // FFV1 and FLAC in Matroska: every pixel and sample kept
};

enum class VideoQuality { Draft, Good, Best };

enum class RenderMode { Render, Help, Version };

struct RenderOptions {
  RenderMode mode = RenderMode::Render;
  std::string show;
  std::string output;
  int width = 1920;
  int height = 1080;
  int fps = 30;
  VideoFormat format = VideoFormat::Mp4;
  VideoQuality quality = VideoQuality::Good;
  int delayMs = -1;  // -1: the show's own delay
  bool quiet = false;
};

constexpr int RENDER_MIN_SIDE = 16;  // the smallest picture WebM holds
constexpr int RENDER_MAX_SIDE = 8192;
constexpr int RENDER_MAX_FPS = 240;
constexpr int RENDER_MAX_DELAY_MS = 3600 * 1000;

extern const char RENDER_USAGE[];

// Fills `options` from the arguments; false with a message in `error`.
// Without --format the output's extension chooses (.webm, .mkv, .mp4 or
// none: MP4); any other extension is refused, as is "-o -".
bool ParseRenderOptions(int argc, char** argv, RenderOptions* options, std::string* error);

const char* VideoFormatName(VideoFormat format);
