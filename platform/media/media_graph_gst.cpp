// The music graph on GStreamer: one playbin that plays audio only. Rendering
// a file takes the pipeline to PAUSED and waits for it to preroll, which is
// the moment GStreamer knows whether the file will play; after that nobody
// reads the pipeline's bus, so it is set to drop its messages instead of
// queueing them for the length of the show.
#include <gst/gst.h>

#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "media/media_graph.h"
#include "screen/virtual/virtual_screen.h"

struct MediaGraph {
  GstElement* playbin = nullptr;
};

namespace {

// Longest wait for a file to preroll; a local file takes milliseconds.
constexpr GstClockTime kPrerollTimeout = 10 * GST_SECOND;
// playbin's "flags": audio and software volume only, so a file that also
// carries video or subtitles never opens a window of its own.
constexpr guint kPlayAudioOnly = 0x02 | 0x10;

bool StartGstreamer() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] { started = gst_init_check(nullptr, nullptr, nullptr) == TRUE; });
  return started;
}

// A sink that takes the sound and plays it nowhere, at the real pace.
GstElement* SilentSink() {
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  if (sink) g_object_set(sink, "sync", TRUE, nullptr);
  return sink;
}

// The path as a file URI, or an empty string when it cannot be converted.
std::string FileUri(const WCHAR* path) {
  int size = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::vector<char> utf8(size_t(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8.data(), size, nullptr, nullptr) != size) return {};
  gchar* uri = gst_filename_to_uri(utf8.data(), nullptr);
  if (!uri) return {};
  std::string result = uri;
  g_free(uri);
  return result;
}

void DropBusMessages(GstElement* playbin) {
  GstBus* bus = gst_element_get_bus(playbin);
  if (!bus) return;
  gst_bus_set_flushing(bus, TRUE);
  gst_object_unref(bus);
}

}  // namespace

int32_t MediaGraphCreate(MediaGraph** graph) {
  if (!graph) return MEDIA_BAD_ARGUMENT;
  *graph = nullptr;
  if (!StartGstreamer()) return MEDIA_NO_ENGINE;
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  if (!playbin) return MEDIA_NO_ENGINE;
  g_object_set(playbin, "flags", kPlayAudioOnly, nullptr);
  if (vorlix::CurrentVirtualScreen()) {
    GstElement* sink = SilentSink();
    if (sink) g_object_set(playbin, "audio-sink", sink, nullptr);
  }
  *graph = new (std::nothrow) MediaGraph{playbin};
  if (!*graph) {
    gst_object_unref(playbin);
    return MEDIA_NO_ENGINE;
  }
  return MEDIA_OK;
}

int32_t MediaGraphRenderFile(MediaGraph* graph, const WCHAR* path) {
  if (!graph || !path) return MEDIA_BAD_ARGUMENT;
  std::string uri = FileUri(path);
  if (uri.empty()) return MEDIA_BAD_ARGUMENT;
  gst_element_set_state(graph->playbin, GST_STATE_NULL);
  g_object_set(graph->playbin, "uri", uri.c_str(), nullptr);
  GstStateChangeReturn change = gst_element_set_state(graph->playbin, GST_STATE_PAUSED);
  if (change == GST_STATE_CHANGE_ASYNC)
    change = gst_element_get_state(graph->playbin, nullptr, nullptr, kPrerollTimeout);
  if (change == GST_STATE_CHANGE_FAILURE || change == GST_STATE_CHANGE_ASYNC) {
    gst_element_set_state(graph->playbin, GST_STATE_NULL);
    return MEDIA_CANNOT_RENDER;
  }
  DropBusMessages(graph->playbin);
  return MEDIA_OK;
}

int32_t MediaGraphRun(MediaGraph* graph) {
  if (!graph) return MEDIA_BAD_ARGUMENT;
  return gst_element_set_state(graph->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE ? MEDIA_FAILED
                                                                                               : MEDIA_OK;
}

int32_t MediaGraphStop(MediaGraph* graph) {
  if (!graph) return MEDIA_BAD_ARGUMENT;
  return gst_element_set_state(graph->playbin, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE ? MEDIA_FAILED
                                                                                            : MEDIA_OK;
}

void MediaGraphRelease(MediaGraph* graph) {
  if (!graph) return;
  gst_element_set_state(graph->playbin, GST_STATE_NULL);
  gst_object_unref(graph->playbin);
  delete graph;
}
