// The length comes from a playbin taken to PAUSED, with sinks that play
// nowhere: the same elements and decoders the player's music graph uses, so
// the length is the one the show will hear.
#include "music_length.h"

#include <gst/gst.h>

namespace {

constexpr GstClockTime PREROLL_TIMEOUT = 30 * GST_SECOND;

}  // namespace

bool MusicLength(const std::string& path, double* seconds, std::string* error) {
  if (!gst_init_check(nullptr, nullptr, nullptr)) {
    *error = "GStreamer cannot start";
    return false;
  }
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  if (playbin == nullptr) {
    *error = "GStreamer has no playbin";
    return false;
  }
  gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
  g_object_set(playbin, "uri", uri, "flags", 0x02, "audio-sink", gst_element_factory_make("fakesink", nullptr),
               nullptr);
  g_free(uri);
  GstStateChangeReturn change = gst_element_set_state(playbin, GST_STATE_PAUSED);
  if (change == GST_STATE_CHANGE_ASYNC) change = gst_element_get_state(playbin, nullptr, nullptr, PREROLL_TIMEOUT);
  gint64 length = -1;
  bool ok = change != GST_STATE_CHANGE_FAILURE && change != GST_STATE_CHANGE_ASYNC &&
            gst_element_query_duration(playbin, GST_FORMAT_TIME, &length) && length > 0;
  gst_element_set_state(playbin, GST_STATE_NULL);
  gst_object_unref(playbin);
  if (!ok) {
    *error = "its length cannot be found (no media decoder on this machine knows it)";
    return false;
  }
  *seconds = double(length) / double(GST_SECOND);
  return true;
}
