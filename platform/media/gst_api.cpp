// Loads GStreamer once. GLib's and GObject's entry points come from the
// libraries GStreamer itself brings in.
#include "media/gst_api.h"

#include "internal/runtime_library.h"

namespace vorlix {

namespace {

// True only when the library opens and every lookup below succeeds. On false the table may be
// partly filled, because the chain stops at the first name that is missing, so the caller must not
// use it.
bool Load(GstApi& api) {
  // The null ends the list, which carries no count.
  static const char* const kNames[] = {"libgstreamer-1.0.so.0", nullptr};
  void* library = OpenRuntimeLibrary(kNames);
  if (!library) return false;
  // A field added to GstApi needs its own lookup in this chain: without one it stays null while
  // Load still returns true, and the first call through it crashes.
  return RuntimeFunction(library, "gst_init_check", &api.initCheck) &&
         RuntimeFunction(library, "gst_element_factory_make", &api.elementFactoryMake) &&
         RuntimeFunction(library, "gst_element_set_state", &api.elementSetState) &&
         RuntimeFunction(library, "gst_element_get_state", &api.elementGetState) &&
         RuntimeFunction(library, "gst_element_get_bus", &api.elementGetBus) &&
         RuntimeFunction(library, "gst_bus_set_flushing", &api.busSetFlushing) &&
         RuntimeFunction(library, "gst_object_unref", &api.objectUnref) &&
         RuntimeFunction(library, "gst_filename_to_uri", &api.filenameToUri) &&
         RuntimeFunction(library, "g_object_set", &api.objectSet) && RuntimeFunction(library, "g_free", &api.free) &&
         RuntimeFunction(library, "g_signal_connect_data", &api.signalConnectData) &&
         RuntimeFunction(library, "gst_pad_get_sticky_event", &api.padGetStickyEvent) &&
         RuntimeFunction(library, "gst_event_parse_segment", &api.eventParseSegment) &&
         RuntimeFunction(library, "gst_segment_to_running_time", &api.segmentToRunningTime) &&
         RuntimeFunction(library, "gst_mini_object_unref", &api.miniObjectUnref) &&
         RuntimeFunction(library, "gst_parse_bin_from_description", &api.parseBinFromDescription) &&
         RuntimeFunction(library, "gst_bin_get_by_name", &api.binGetByName) &&
         RuntimeFunction(library, "gst_buffer_map", &api.bufferMap) &&
         RuntimeFunction(library, "gst_buffer_unmap", &api.bufferUnmap) &&
         RuntimeFunction(library, "gst_element_get_static_pad", &api.elementGetStaticPad) &&
         RuntimeFunction(library, "gst_event_new_seek", &api.eventNewSeek) &&
         RuntimeFunction(library, "gst_pad_push_event", &api.padPushEvent) &&
         RuntimeFunction(library, "gst_bus_set_sync_handler", &api.busSetSyncHandler) &&
         RuntimeFunction(library, "gst_element_query_duration", &api.elementQueryDuration);
}

}  // namespace

// Only finds the entry points; StartGstreamer in the music graph calls initCheck before it uses
// the rest. The static's initializer runs once, even when several threads arrive together, and a
// failure is kept as well: later calls return the same null without trying again.
const GstApi* Gstreamer() {
  static const GstApi* loaded = [] {
    // Static, so the returned pointer stays valid after the lambda ends.
    static GstApi api{};
    return Load(api) ? static_cast<const GstApi*>(&api) : nullptr;
  }();
  return loaded;
}

}  // namespace vorlix
