// The calls the music graph makes into GStreamer (and GLib beneath it),
// reached at run time: without GStreamer on the machine the graph cannot be
// made and the music stays silent, while everything else runs.
#pragma once

#include <gst/gst.h>

namespace vorlix {

struct GstApi {
  decltype(&gst_init_check) initCheck;
  decltype(&gst_element_factory_make) elementFactoryMake;
  decltype(&gst_element_set_state) elementSetState;
  decltype(&gst_element_get_state) elementGetState;
  decltype(&gst_element_get_bus) elementGetBus;
  decltype(&gst_bus_set_flushing) busSetFlushing;
  decltype(&gst_object_unref) objectUnref;
  decltype(&gst_filename_to_uri) filenameToUri;
  decltype(&g_object_set) objectSet;
  decltype(&g_free) free;
  decltype(&g_signal_connect_data) signalConnectData;
  // For the virtual screen's record of what its silent sink took.
  decltype(&gst_pad_get_sticky_event) padGetStickyEvent;
  decltype(&gst_event_parse_segment) eventParseSegment;
  decltype(&gst_segment_to_running_time) segmentToRunningTime;
  decltype(&gst_mini_object_unref) miniObjectUnref;
  decltype(&gst_parse_bin_from_description) parseBinFromDescription;
  decltype(&gst_bin_get_by_name) binGetByName;
  decltype(&gst_buffer_map) bufferMap;
  decltype(&gst_buffer_unmap) bufferUnmap;
  // For looping an MP3 as a segment that leaves out its encoder's silence.
  decltype(&gst_element_get_static_pad) elementGetStaticPad;
  decltype(&gst_event_new_seek) eventNewSeek;
  decltype(&gst_pad_push_event) padPushEvent;
  decltype(&gst_bus_set_sync_handler) busSetSyncHandler;
  decltype(&gst_element_query_duration) elementQueryDuration;
};

// GStreamer's entry points, loaded on first use; null when the library or
// any of them is missing.
const GstApi* Gstreamer();

}  // namespace vorlix
