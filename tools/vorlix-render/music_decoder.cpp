// appsrc (the stored file) ! decodebin ! audioconvert ! audioresample !
// S16LE 48 kHz stereo ! appsink. The sink holds only a few buffers, so
// decoding keeps just ahead of the frames. Pulling a buffer that will never
// come returns at the end of the stream or when the pipeline stops on an
// error, so taking sound never hangs.
#include "music_decoder.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "frame_clock.h"

// Turns a complete music file held in memory into interleaved 16-bit samples, on demand.
// MusicDecoderStart builds the pipeline, hands it the whole input as one buffer followed by end of
// stream, and waits until playback has started or failed. MusicDecoderTake then copies out of
// `pending` and calls PullMore for a refill whenever that is used up. Once PullMore has set
// `ended`, the sink is not asked again, and the error text noted at that moment stays readable
// until MusicDecoderRelease.
struct MusicDecoder {
  GstElement* pipeline = nullptr;
  GstAppSink* sink = nullptr;
  std::vector<int16_t> pending;  // decoded, not yet taken
  // Counts single samples, not stereo pairs; equal to pending.size() when nothing is left to take.
  size_t pendingStart = 0;
  bool ended = false;
  std::string error;
};

namespace {

constexpr GstClockTime kPrerollTimeout = 30 * GST_SECOND;

// Takes an error already posted on the bus, without waiting for one. Empty text means no error was
// there, which is how a normal end differs from a broken stream.
std::string BusError(GstElement* pipeline) {
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
  std::string text;
  if (message) {
    GError* gerror = nullptr;
    gst_message_parse_error(message, &gerror, nullptr);
    text = gerror ? gerror->message : "error";
    g_clear_error(&gerror);
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  return text;
}

// Appends the next decoded buffer to `pending`; false at the end.
bool PullMore(MusicDecoder* d) {
  if (d->ended) return false;
  GstSample* sample = gst_app_sink_pull_sample(d->sink);
  if (!sample) {
    d->ended = true;
    if (d->error.empty()) d->error = BusError(d->pipeline);
    return false;
  }
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  // A buffer that cannot be mapped adds nothing, yet the result is still true, so MusicDecoderTake
  // simply asks again. A mapped buffer of 4096 bytes adds 2048 samples, or 1024 for each channel.
  if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    const auto* samples = reinterpret_cast<const int16_t*>(map.data);
    d->pending.insert(d->pending.end(), samples, samples + map.size / sizeof(int16_t));
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return true;
}

}  // namespace

MusicDecoder* MusicDecoderStart(const std::vector<uint8_t>& bytes, std::string* error) {
  auto* d = new (std::nothrow) MusicDecoder;
  if (!d) {
    *error = "out of memory";
    return nullptr;
  }
  const std::string description =
      "appsrc name=music ! decodebin ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=" +
      std::to_string(RENDER_AUDIO_RATE) + ",channels=" + std::to_string(RENDER_AUDIO_CHANNELS) +
      ",layout=interleaved ! appsink name=pcm sync=false max-buffers=8";
  GError* gerror = nullptr;
  d->pipeline = gst_parse_launch(description.c_str(), &gerror);
  // A parse can report an error and still return a pipeline, so both are checked.
  if (!d->pipeline || gerror) {
    *error = std::string("cannot build the music decoder: ") + (gerror ? gerror->message : "unknown reason");
    g_clear_error(&gerror);
    MusicDecoderRelease(d);
    return nullptr;
  }
  GstElement* source = gst_bin_get_by_name(GST_BIN(d->pipeline), "music");
  // The lookup returns a reference of its own, which is why the release drops the sink separately
  // from the pipeline.
  d->sink = GST_APP_SINK(gst_bin_get_by_name(GST_BIN(d->pipeline), "pcm"));
  if (!source || !d->sink) {
    if (source) gst_object_unref(source);
    *error = "cannot build the music decoder";
    MusicDecoderRelease(d);
    return nullptr;
  }
  // The bytes are the caller's and outlive the decoder: wrapped, not copied.
  GstBuffer* buffer = gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, const_cast<uint8_t*>(bytes.data()),
                                                  bytes.size(), 0, bytes.size(), nullptr, nullptr);
  g_object_set(source, "size", gint64(bytes.size()), nullptr);
  gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
  gst_app_src_end_of_stream(GST_APP_SRC(source));
  gst_object_unref(source);
  GstStateChangeReturn change = gst_element_set_state(d->pipeline, GST_STATE_PLAYING);
  // The sink completes the change only when its first decoded buffer arrives, so this wait finds
  // undecodable music before any frame is made. Still being ASYNC after the timeout counts as
  // failure.
  if (change == GST_STATE_CHANGE_ASYNC) change = gst_element_get_state(d->pipeline, nullptr, nullptr, kPrerollTimeout);
  if (change == GST_STATE_CHANGE_FAILURE || change == GST_STATE_CHANGE_ASYNC) {
    std::string why = BusError(d->pipeline);
    *error = "the music cannot be decoded" + (why.empty() ? std::string() : ": " + why);
    MusicDecoderRelease(d);
    return nullptr;
  }
  return d;
}

void MusicDecoderTake(MusicDecoder* d, uint64_t sampleFrames, std::vector<int16_t>* out) {
  const size_t wanted = size_t(sampleFrames) * RENDER_AUDIO_CHANNELS;
  // Zeroed first, so each early return below leaves silence in whatever was not filled. At 30 fps
  // a frame asks for 1600 sample frames, which makes 3200 values here.
  out->assign(wanted, 0);
  if (!d) return;
  size_t filled = 0;
  while (filled < wanted) {
    // The store is cleared only when fully used, so leftovers of a large buffer serve the next
    // calls without being moved.
    if (d->pendingStart == d->pending.size()) {
      d->pending.clear();
      d->pendingStart = 0;
      if (!PullMore(d)) return;
      continue;
    }
    const size_t n = std::min(wanted - filled, d->pending.size() - d->pendingStart);
    memcpy(out->data() + filled, d->pending.data() + d->pendingStart, n * sizeof(int16_t));
    filled += n;
    d->pendingStart += n;
  }
}

std::string MusicDecoderError(MusicDecoder* d) { return d ? d->error : std::string(); }

void MusicDecoderRelease(MusicDecoder* d) {
  if (!d) return;
  // Stops the streaming threads before the references go; after this the pipeline no longer reads
  // the caller's bytes. The null checks let a half-built decoder from a failed start come through
  // here too.
  if (d->pipeline) gst_element_set_state(d->pipeline, GST_STATE_NULL);
  if (d->sink) gst_object_unref(d->sink);
  if (d->pipeline) gst_object_unref(d->pipeline);
  delete d;
}
