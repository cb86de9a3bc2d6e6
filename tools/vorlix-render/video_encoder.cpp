// The pipeline, two application sources into one muxer:
//
//   video: appsrc (BGRx) ! videoconvert ! [caps ! queue ! encoder] ! mux
//   audio: appsrc (S16LE, 48 kHz, stereo) ! audioconvert ! encoder ! queue ! mux
//   mux ! filesink
//
// Frames are handed over without a copy: each buffer wraps the captured
// pixels and keeps them alive until the encoder lets go. The video source
// holds at most a few frames and then blocks the player's thread. The muxer
// takes both streams in step, and sound is pushed in step with the frames,
// so the audio source never runs far ahead; it is left unbounded so that it
// can never stall the frames while an encoder fills its look-ahead.
//
// A watcher thread reads the bus; on an error it stops the pipeline, which
// makes every blocked push return, and keeps the message.
#include "video_encoder.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <thread>

#include "frame_clock.h"

struct VideoEncoder {
  GstElement* pipeline = nullptr;
  GstAppSrc* video = nullptr;
  GstAppSrc* audio = nullptr;
  uint32_t fps = 30;
  uint64_t audioSamples = 0;  // sample frames pushed so far
  std::thread watcher;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::string error;  // guarded by mutex
  bool done = false;  // end of stream reached or error; guarded by mutex
};

namespace {

// What the video source holds before the player's thread waits: a few
// 1080p frames, and at least one frame of any size.
constexpr guint64 kQueuedBytes = 32ull << 20;

void Fail(VideoEncoder* e, const std::string& message) {
  std::lock_guard<std::mutex> lock(e->mutex);
  if (e->error.empty()) e->error = message;
}

// Looks again every so often, so that a release can end it without a message.
void Watch(VideoEncoder* e) {
  GstBus* bus = gst_element_get_bus(e->pipeline);
  GstMessage* message = nullptr;
  while (!message && !e->stop)
    message = gst_bus_timed_pop_filtered(bus, 100 * GST_MSECOND, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
  if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    GError* gerror = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &gerror, &debug);
    const gchar* source = GST_MESSAGE_SRC(message) ? GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) : "pipeline";
    // GStreamer's own words, and its details, which name the cause when the
    // message alone does not ("Internal data stream error").
    Fail(e, std::string(source) + ": " + (gerror ? gerror->message : "error") + (debug ? std::string(" (") + debug + ")" : ""));
    g_clear_error(&gerror);
    g_free(debug);
    gst_element_set_state(e->pipeline, GST_STATE_NULL);
  }
  if (message) gst_message_unref(message);
  gst_object_unref(bus);
  std::lock_guard<std::mutex> lock(e->mutex);
  e->done = true;
}

void ReleaseFrame(gpointer holder) { delete static_cast<ScreenFrame*>(holder); }

std::string Describe(const EncoderSettings& s) {
  return "appsrc name=video format=time ! videoconvert n-threads=" + std::to_string(s.threads) + " ! " +
         s.plan.video + " ! mux.  appsrc name=audio format=time ! audioconvert ! " + s.plan.audio +
         " ! queue ! mux.  " + s.plan.muxer + " name=mux ! filesink name=out";
}

GstAppSrc* Source(GstElement* pipeline, const char* name, GstCaps* caps, guint64 maxBytes) {
  GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline), name);
  if (!element) return nullptr;
  g_object_set(element, "caps", caps, "block", TRUE, "max-bytes", maxBytes, nullptr);
  gst_caps_unref(caps);
  return GST_APP_SRC(element);
}

bool Configure(VideoEncoder* e, const EncoderSettings& s) {
  GstCaps* videoCaps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                                           s.width, "height", G_TYPE_INT, s.height, "framerate",
                                           GST_TYPE_FRACTION, int(s.fps), 1, "pixel-aspect-ratio",
                                           GST_TYPE_FRACTION, 1, 1, nullptr);
  GstCaps* audioCaps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                                           int(RENDER_AUDIO_RATE), "channels", G_TYPE_INT,
                                           int(RENDER_AUDIO_CHANNELS), "layout", G_TYPE_STRING, "interleaved",
                                           nullptr);
  const guint64 frameBytes = guint64(s.width) * guint64(s.height) * 4;
  e->video = Source(e->pipeline, "video", videoCaps, std::max(frameBytes, kQueuedBytes));
  e->audio = Source(e->pipeline, "audio", audioCaps, 0);
  // MP4's index goes first, so that players start before the whole file is
  // there; the muxer keeps the media in a scratch file meanwhile, beside the
  // output rather than in a temporary folder that may be small.
  GstElement* mux = gst_bin_get_by_name(GST_BIN(e->pipeline), "mux");
  if (mux && g_object_class_find_property(G_OBJECT_GET_CLASS(mux), "faststart-file"))
    g_object_set(mux, "faststart-file", s.scratch.c_str(), nullptr);
  if (mux) gst_object_unref(mux);
  GstElement* sink = gst_bin_get_by_name(GST_BIN(e->pipeline), "out");
  if (sink) {
    g_object_set(sink, "location", s.path.c_str(), nullptr);
    gst_object_unref(sink);
  }
  return e->video && e->audio && sink;
}

}  // namespace

bool StartGstreamer(std::string* error) {
  GError* gerror = nullptr;
  if (gst_init_check(nullptr, nullptr, &gerror)) return true;
  *error = std::string("GStreamer cannot be started: ") + (gerror ? gerror->message : "unknown reason");
  g_clear_error(&gerror);
  return false;
}

void StopGstreamer() { gst_deinit(); }

VideoEncoder* EncoderStart(const EncoderSettings& s, std::string* error) {
  auto* e = new (std::nothrow) VideoEncoder;
  if (!e) {
    *error = "out of memory";
    return nullptr;
  }
  e->fps = s.fps;
  GError* gerror = nullptr;
  e->pipeline = gst_parse_launch(Describe(s).c_str(), &gerror);
  if (!e->pipeline || gerror) {
    *error = std::string("the encoding pipeline cannot be built: ") + (gerror ? gerror->message : "unknown reason");
    g_clear_error(&gerror);
    EncoderRelease(e);
    return nullptr;
  }
  if (!Configure(e, s)) {
    *error = "the encoding pipeline lacks its sources or sink";
    EncoderRelease(e);
    return nullptr;
  }
  if (gst_element_set_state(e->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    *error = "the encoding pipeline cannot be started (is " + s.path + " writable?)";
    EncoderRelease(e);
    return nullptr;
  }
  e->watcher = std::thread(Watch, e);
  return e;
}

bool EncoderPushFrame(VideoEncoder* e, uint64_t index, const ScreenFrame& frame) {
  auto* holder = new ScreenFrame(frame);
  const gsize size = frame->size() * sizeof(uint32_t);
  GstBuffer* buffer = gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, const_cast<uint32_t*>(frame->data()),
                                                  size, 0, size, holder, ReleaseFrame);
  const uint64_t start = FrameTimeNs(index, e->fps);
  GST_BUFFER_PTS(buffer) = start;
  GST_BUFFER_DURATION(buffer) = FrameTimeNs(index + 1, e->fps) - start;
  return gst_app_src_push_buffer(e->video, buffer) == GST_FLOW_OK && EncoderError(e).empty();
}

bool EncoderPushAudio(VideoEncoder* e, const int16_t* samples, uint64_t sampleFrames) {
  if (sampleFrames == 0) return true;
  const gsize size = gsize(sampleFrames) * RENDER_AUDIO_CHANNELS * sizeof(int16_t);
  GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
  if (!buffer) return false;
  gst_buffer_fill(buffer, 0, samples, size);
  const uint64_t start = gst_util_uint64_scale(e->audioSamples, GST_SECOND, RENDER_AUDIO_RATE);
  e->audioSamples += sampleFrames;
  GST_BUFFER_PTS(buffer) = start;
  GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(e->audioSamples, GST_SECOND, RENDER_AUDIO_RATE) - start;
  return gst_app_src_push_buffer(e->audio, buffer) == GST_FLOW_OK && EncoderError(e).empty();
}

std::string EncoderError(VideoEncoder* e) {
  std::lock_guard<std::mutex> lock(e->mutex);
  return e->error;
}

bool EncoderFinish(VideoEncoder* e, std::string* error) {
  gst_app_src_end_of_stream(e->video);
  gst_app_src_end_of_stream(e->audio);
  if (e->watcher.joinable()) e->watcher.join();
  gst_element_set_state(e->pipeline, GST_STATE_NULL);
  *error = EncoderError(e);
  return error->empty();
}

void EncoderRelease(VideoEncoder* e) {
  if (!e) return;
  e->stop = true;
  if (e->watcher.joinable()) e->watcher.join();
  if (e->pipeline) gst_element_set_state(e->pipeline, GST_STATE_NULL);
  if (e->video) gst_object_unref(e->video);
  if (e->audio) gst_object_unref(e->audio);
  if (e->pipeline) gst_object_unref(e->pipeline);
  delete e;
}
