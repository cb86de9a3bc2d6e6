// vorlix-render: plays a show on a virtual screen with the player's own
// code and writes what the screen shows, frame by frame, with the show's
// music, as a video file. Exit status: 0 done, 1 failed, 2 usage error.
//
// The player's thread captures; GStreamer converts, encodes and muxes on
// threads of its own. A failure of the encoder while the show plays closes
// the show, as a user would, and nothing of the video is kept.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "frame_clock.h"
#include "music_decoder.h"
#include "output_target.h"
#include "path_names.h"
#include "process_start.h"
#include "progress_bar.h"
#include "processors.h"
#include "render_options.h"
#include "show_input.h"
#include "show_recorder.h"
#include "slide_delay.h"
#include "temporary_file.h"
#include "video_encoder.h"

#ifndef VORLIX_VERSION
#define VORLIX_VERSION "0"
#endif

namespace {

// A video longer than this is a mistake (a delay of days), not a show.
constexpr uint64_t kLongestShowMs = 24ull * 3600 * 1000;
// About how long a picture change with a transition lasts, until one is seen.
constexpr uint64_t kTransitionGuessMs = 1000;

void Error(const std::string& message) { fprintf(stderr, "vorlix-render: %s\n", message.c_str()); }

// The expected length of the show: every picture stays `delay`, and every
// change but the first takes `change` more.
struct LengthEstimate {
  int pictures;
  uint64_t delayMs;
  uint64_t changeMs;
  uint64_t knownMs = 0;  // when the latest picture came
  int shown = 0;

  uint64_t TotalMs() const {
    const uint64_t left = uint64_t(pictures - std::min(shown, pictures));
    return (shown == 0 ? 0 : knownMs) + delayMs + left * (changeMs + delayMs) - (shown == 0 ? changeMs : 0);
  }
  void Saw(int count, uint64_t atMs) {
    shown = count, knownMs = atMs;
    if (count >= 2) changeMs = (atMs - std::min(atMs, uint64_t(count - 1) * delayMs)) / uint64_t(count - 1);
  }
};

struct Render {
  const RenderOptions& options;
  EncoderOwner encoder;
  MusicDecoderOwner music;
  ProgressBar progress;
  LengthEstimate estimate;
  std::vector<int16_t> sound;
  std::string failure;  // why the encoder stopped the recording

  Render(const RenderOptions& o, LengthEstimate e) : options(o), progress("rendering", 0, !o.quiet, "frames"), estimate(e) {}

  // False once the encoder has failed: the recording then stops.
  bool Frame(uint64_t index, const ScreenFrame& frame) {
    if (!EncoderPushFrame(encoder.get(), index, frame)) return Fail();
    const uint64_t from = AudioSamplesBefore(index, uint32_t(options.fps));
    MusicDecoderTake(music.get(), AudioSamplesBefore(index + 1, uint32_t(options.fps)) - from, &sound);
    if (!EncoderPushAudio(encoder.get(), sound.data(), sound.size() / RENDER_AUDIO_CHANNELS)) return Fail();
    progress.Update(index + 1);
    return true;
  }

  bool Fail() {
    failure = "encoding failed: " + EncoderError(encoder.get());
    return false;
  }

  void Picture(int shown, uint64_t atMs) {
    estimate.Saw(shown, atMs);
    progress.SetTotal(FramesForLength(estimate.TotalMs(), uint32_t(options.fps)));
  }
};

// The owners release the show, the decoder, the encoder and the unfinished
// file on every way out; only a finished file is kept.
int Run(const RenderOptions& options) {
  std::string error, outputPath;
  // Refused before any work: replacing a device or a link would destroy it.
  if (!ResolveOutputTarget(options.output, &outputPath, &error)) {
    Error(error);
    return 1;
  }
  struct stat info;
  if (BaseName(outputPath).empty() || (stat(outputPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
    Error(options.output + ": is a folder, not a file name");
    return 1;
  }
  EncoderPlan plan;
  const int threads = int(ProcessUsableProcessors());
  if (!StartGstreamer(&error) || !PlanEncoder(options.format, options.quality, {options.width, options.height, options.fps}, threads, &plan,
                                                &error)) {
    Error(error);
    return 1;
  }
  ShowInput input;
  if (!ReadShowInput(options.show, &input, &error)) {
    Error(error);
    return 1;
  }
  SlideShow* show = input.show;
  PrepareShowForRecording(show, options.delayMs);
  const bool transitions = (show->flags & SHOW_TRANSITIONS) && show->effectMask != 0;
  LengthEstimate estimate{show->entryCount, SlideDelayMilliseconds(show->delay), transitions ? kTransitionGuessMs : 0};
  if (estimate.TotalMs() > kLongestShowMs) {
    Error(options.show + ": the video would last about " + std::to_string(estimate.TotalMs() / 3600000) +
          " hours; give a shorter --delay");
    return 1;
  }
  // A video is as readable as any new file; the muxer may want a scratch
  // file beside it (MP4 is written with its index first).
  TemporaryFile file;
  if (!file.Create(outputPath, 0666 & ~CurrentUmask()) || !file.Close()) {
    const std::filesystem::path folder = std::filesystem::path(outputPath).parent_path();
    Error(options.output + ": cannot create a file in " + (folder.empty() ? "." : folder.string()) + ": " +
          strerror(errno));
    return 1;
  }
  const std::string scratch = file.AddSideName("-side");
  Render render(options, estimate);
  if (!input.music.empty()) {
    render.music.reset(MusicDecoderStart(input.music, &error));
    if (!render.music) Error("warning: " + options.show + ": " + error + "; the video's sound is silence");
  }
  EncoderSettings settings{file.path(), scratch, options.width, options.height, uint32_t(options.fps), plan, threads};
  render.encoder.reset(EncoderStart(settings, &error));
  if (!render.encoder) {
    Error(options.output + ": " + error);
    return 1;
  }
  render.progress.SetTotal(FramesForLength(estimate.TotalMs(), uint32_t(options.fps)));
  const auto started = std::chrono::steady_clock::now();
  RecordHooks hooks;
  hooks.frame = [&render](uint64_t index, const ScreenFrame& frame) { return render.Frame(index, frame); };
  hooks.picture = [&render](int shown, uint64_t atMs) { render.Picture(shown, atMs); };
  RecordSettings record{options.width, options.height, uint32_t(options.fps), options.delayMs};
  const RecordResult result = RecordShow(input.TakeShow(), record, hooks);
  if (result.stopped || !result.pictureShown || result.frames == 0) {
    render.progress.Finish();
    Error(options.output + ": " + (result.stopped ? render.failure : "no picture of the show could be shown"));
    return 1;
  }
  const bool finished = EncoderFinish(render.encoder.get(), &error);
  render.progress.Finish();
  const std::string musicError = MusicDecoderError(render.music.get());
  render.music.reset();
  render.encoder.reset();
  if (!finished) {
    Error(options.output + ": encoding failed: " + error);
    return 1;
  }
  if (!musicError.empty()) Error("warning: " + options.show + ": the music ended early: " + musicError);
  if (!OutputTargetStillReplaceable(options.output, outputPath, &error)) {
    Error(error);
    return 1;
  }
  if (!file.Place(outputPath, true)) {
    Error(options.output + ": " + strerror(errno));
    return 1;
  }
  file.Keep();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!options.quiet)
    fprintf(stderr, "vorlix-render: %s: %llu frames (%.2f s of show, %d pictures) at %dx%d, %d fps, %s, in %.1f s: "
                    "%.2f times real time\n",
            options.output.c_str(), static_cast<unsigned long long>(result.frames), double(result.lengthMs) / 1000.0,
            result.pictures, options.width, options.height, options.fps, VideoFormatName(options.format), seconds,
            double(result.lengthMs) / 1000.0 / std::max(seconds, 1e-3));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ProcessOpenStandardStreams();
  RenderOptions options;
  std::string error;
  if (!ParseRenderOptions(argc, argv, &options, &error)) {
    fprintf(stderr, "vorlix-render: %s\nTry 'vorlix-render --help'.\n", error.c_str());
    return 2;
  }
  if (options.mode == RenderMode::Help) {
    fputs(RENDER_USAGE, stdout);
    return 0;
  }
  if (options.mode == RenderMode::Version) {
    printf("vorlix-render %s\n", VORLIX_VERSION);
    return 0;
  }
  const int status = Run(options);
  StopGstreamer();
  return status;
}
