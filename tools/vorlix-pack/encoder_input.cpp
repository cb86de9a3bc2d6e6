// A probe on the sink pad: a caps event sets the sample size, each buffer
// adds its samples. It runs on the streaming thread while the caller waits
// on the bus, hence the atomics.
#include "encoder_input.h"

namespace {

GstPadProbeReturn Count(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* input = static_cast<EncoderInput*>(data);
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    int rate = 0, channels = 0;
    if (caps != nullptr && gst_caps_get_size(caps) > 0) {
      const GstStructure* s = gst_caps_get_structure(caps, 0);
      gst_structure_get_int(s, "rate", &rate);
      gst_structure_get_int(s, "channels", &channels);
    }
    input->rate = rate;
    input->frameBytes = channels > 0 ? 2 * channels : 0;
    return GST_PAD_PROBE_OK;
  }
  const int frameBytes = input->frameBytes;
  if (frameBytes == 0) return GST_PAD_PROBE_OK;
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
    GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
    input->samples += int64_t(gst_buffer_list_calculate_size(list)) / frameBytes;
  } else if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info)) {
    input->samples += int64_t(gst_buffer_get_size(buffer)) / frameBytes;
  }
  return GST_PAD_PROBE_OK;
}

}  // namespace

bool CountEncoderInput(GstElement* encoder, EncoderInput* input) {
  GstPad* sink = gst_element_get_static_pad(encoder, "sink");
  if (sink == nullptr) return false;
  gst_pad_add_probe(sink,
                    static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                                 GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                    Count, input, nullptr);
  gst_object_unref(sink);
  return true;
}
