// filesrc ! decodebin ! audioconvert ! audioresample ! lamemp3enc !
// giostreamsink into a memory stream: nothing is written to disk, and the
// pipeline runs as fast as it can (no sink waits for a clock). The samples
// going into the encoder are counted, for the Info frame put before its
// frames that says where the music ends. decodebin
// offers its pads only once it knows the stream, so the first audio pad is
// linked when it appears.
#include "music_transcode.h"

#include <gio/gio.h>
#include <gst/gst.h>

#include "encoder_input.h"
#include "mp3_info_frame.h"

namespace {

void LinkAudio(GstElement*, GstPad* pad, gpointer data) {
  GstElement* convert = static_cast<GstElement*>(data);
  GstPad* sink = gst_element_get_static_pad(convert, "sink");
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (caps == nullptr) caps = gst_pad_query_caps(pad, nullptr);
  const char* type = caps != nullptr && gst_caps_get_size(caps) > 0
                         ? gst_structure_get_name(gst_caps_get_structure(caps, 0))
                         : "";
  if (!gst_pad_is_linked(sink) && g_str_has_prefix(type, "audio/")) gst_pad_link(pad, sink);
  if (caps != nullptr) gst_caps_unref(caps);
  gst_object_unref(sink);
}

struct Elements {
  GstElement *pipeline, *source, *decode, *convert, *resample, *encode, *sink;
};

// Waits for the end of the stream or the first error.
bool Run(GstElement* pipeline, std::string* error) {
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    *error = "the music cannot be decoded";
    return false;
  }
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* message = gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE,
                                                   static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  bool ok = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
  if (!ok) {
    GError* cause = nullptr;
    if (message != nullptr) gst_message_parse_error(message, &cause, nullptr);
    *error = std::string("the music cannot be decoded") + (cause != nullptr ? std::string(": ") + cause->message : "");
    if (cause != nullptr) g_error_free(cause);
  }
  if (message != nullptr) gst_message_unref(message);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  return ok;
}

}  // namespace

bool TranscodeToMp3(const std::string& path, std::vector<uint8_t>* mp3, std::string* error) {
  if (!gst_init_check(nullptr, nullptr, nullptr)) {
    *error = "GStreamer cannot start";
    return false;
  }
  Elements e{gst_pipeline_new(nullptr),
             gst_element_factory_make("filesrc", nullptr),
             gst_element_factory_make("decodebin", nullptr),
             gst_element_factory_make("audioconvert", nullptr),
             gst_element_factory_make("audioresample", nullptr),
             gst_element_factory_make("lamemp3enc", nullptr),
             gst_element_factory_make("giostreamsink", nullptr)};
  GstElement* parts[] = {e.source, e.decode, e.convert, e.resample, e.encode, e.sink};
  bool complete = e.pipeline != nullptr;
  for (GstElement* part : parts) complete = complete && part != nullptr;
  if (!complete) {
    *error = e.encode == nullptr ? "GStreamer's LAME encoder (lamemp3enc) is missing; install the Debian package "
                                   "gstreamer1.0-plugins-ugly"
                                 : "GStreamer's decoding elements are missing; install gstreamer1.0-plugins-base";
    for (GstElement* part : parts) {
      if (part != nullptr) gst_object_unref(part);
    }
    if (e.pipeline != nullptr) gst_object_unref(e.pipeline);
    return false;
  }
  GOutputStream* stream = g_memory_output_stream_new_resizable();
  g_object_set(e.source, "location", path.c_str(), nullptr);
  g_object_set(e.encode, "target", 1, "bitrate", 192, "cbr", TRUE, nullptr);
  g_object_set(e.sink, "stream", stream, nullptr);
  gst_bin_add_many(GST_BIN(e.pipeline), e.source, e.decode, e.convert, e.resample, e.encode, e.sink, nullptr);
  bool ok = gst_element_link(e.source, e.decode) && gst_element_link_many(e.convert, e.resample, e.encode, e.sink, nullptr);
  if (!ok) *error = "the music transcoder cannot be put together";
  g_signal_connect(e.decode, "pad-added", G_CALLBACK(LinkAudio), e.convert);
  EncoderInput input;
  ok = ok && CountEncoderInput(e.encode, &input);
  ok = ok && Run(e.pipeline, error);
  gst_object_unref(e.pipeline);
  if (ok) {
    GMemoryOutputStream* memory = G_MEMORY_OUTPUT_STREAM(stream);
    const uint8_t* data = static_cast<const uint8_t*>(g_memory_output_stream_get_data(memory));
    mp3->assign(data, data + g_memory_output_stream_get_data_size(memory));
    if (mp3->empty()) {
      ok = false;
      *error = "the music holds no sound";
    }
    // Without it the music plays as before, only not gapless when it loops.
    if (ok) AddInfoFrame(mp3, input.samples, LAME_ENCODER_DELAY);
  }
  g_object_unref(stream);
  return ok;
}
