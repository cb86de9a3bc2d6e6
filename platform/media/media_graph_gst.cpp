// The music graph on GStreamer: one playbin that plays audio only. Rendering
// a file takes the pipeline to PAUSED and waits for it to preroll, which is
// the moment GStreamer knows whether the file will play; after that nobody
// reads the pipeline's bus, so it is set to drop its messages instead of
// queueing them for the length of the show. GStreamer is loaded at run
// time: a machine without it has no engine, and the music stays silent.
//
// Looping is playbin's gapless way: when the file is about to end, playbin
// asks (on its streaming thread) for what comes next, and the same file's
// URI given again there follows the last sample with the first, no seek and
// no pause between them. The bus is never needed for it. playbin may ask as
// soon as the whole file is decoded, which for a file shorter than what it
// reads ahead (a second or two) is while it is rendered: looping is
// therefore set before rendering, and the file is given again whenever
// playbin asks, prerolling or playing, or a short file would play once.
//
// On the virtual screen the silent sink keeps a record of what it took: the
// length of sound and the longest break in its timeline (the running time
// from one buffer's end to the next one's start), so that tests can hear
// whether a loop is gapless.
#include "media/gst_api.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "kernel/host_path.h"
#include "media/media_graph.h"
#include "screen/virtual/virtual_screen.h"

struct MediaGraph {
  const vorlix::GstApi* gst = nullptr;
  GstElement* playbin = nullptr;
  std::string uri;                      // of the rendered file
  std::atomic<bool> looping{false};
  std::atomic<int32_t> restarts{0};
  // Whether the file may be given again, and when it last was (steady
  // clock): read and written together under `loopLock`, so that a stop
  // knows the last switch once no new one can begin.
  std::mutex loopLock;
  bool stopping = false;
  int64_t lastLoopMs = -1;
  // The virtual sink's record, in nanoseconds of running time.
  std::atomic<int64_t> heardNs{0};
  std::atomic<int64_t> longestBreakNs{0};
  int64_t heardEndNs = -1;               // where the last buffer ended; the sink's thread only
};

namespace {

using vorlix::GstApi;

// Longest wait for a file to preroll; a local file takes milliseconds.
constexpr GstClockTime kPrerollTimeout = 10 * GST_SECOND;
// playbin's "flags": audio and software volume only, so a file that also
// carries video or subtitles never opens a window of its own.
constexpr guint kPlayAudioOnly = 0x02 | 0x10;

// GStreamer's entry points once it has started; null without it.
const GstApi* StartGstreamer() {
  static std::once_flag once;
  static const GstApi* started = nullptr;
  std::call_once(once, [] {
    const GstApi* gst = vorlix::Gstreamer();
    if (gst && gst->initCheck(nullptr, nullptr, nullptr) == TRUE) started = gst;
  });
  return started;
}

// On the sink's streaming thread, for each buffer it takes.
void Heard(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data) {
  auto* graph = static_cast<MediaGraph*>(data);
  const GstApi& gst = *graph->gst;
  if (!GST_BUFFER_PTS_IS_VALID(buffer) || !GST_BUFFER_DURATION_IS_VALID(buffer)) return;
  GstEvent* event = gst.padGetStickyEvent(pad, GST_EVENT_SEGMENT, 0);
  if (!event) return;
  const GstSegment* segment = nullptr;
  gst.eventParseSegment(event, &segment);
  const guint64 start = segment ? gst.segmentToRunningTime(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer)) : -1;
  gst.miniObjectUnref(GST_MINI_OBJECT_CAST(event));
  if (start == GST_CLOCK_TIME_NONE) return;
  const int64_t begins = static_cast<int64_t>(start);
  if (graph->heardEndNs >= 0) {
    const int64_t gap = begins > graph->heardEndNs ? begins - graph->heardEndNs : graph->heardEndNs - begins;
    if (gap > graph->longestBreakNs.load()) graph->longestBreakNs.store(gap);
  }
  graph->heardEndNs = begins + static_cast<int64_t>(GST_BUFFER_DURATION(buffer));
  graph->heardNs.fetch_add(static_cast<int64_t>(GST_BUFFER_DURATION(buffer)));
}

// A sink that takes the sound and plays it nowhere, at the real pace, and
// keeps its record in `graph`.
GstElement* SilentSink(const GstApi& gst, MediaGraph* graph) {
  GstElement* sink = gst.elementFactoryMake("fakesink", nullptr);
  if (!sink) return nullptr;
  gst.objectSet(sink, "sync", TRUE, "signal-handoffs", TRUE, nullptr);
  gst.signalConnectData(sink, "handoff", G_CALLBACK(Heard), graph, nullptr, GConnectFlags(0));
  return sink;
}

// The path as a file URI, or an empty string when it cannot be converted.
// The file's name goes to GStreamer as the system's own bytes, which is what
// it takes for a file name.
std::string FileUri(const GstApi& gst, const WCHAR* path) {
  const std::string host = vorlix::WidePathToHost(path);
  if (host.empty()) return {};
  gchar* uri = gst.filenameToUri(host.c_str(), nullptr);
  if (!uri) return {};
  std::string result = uri;
  gst.free(uri);
  return result;
}

void DropBusMessages(const GstApi& gst, GstElement* playbin) {
  GstBus* bus = gst.elementGetBus(playbin);
  if (!bus) return;
  gst.busSetFlushing(bus, TRUE);
  gst.objectUnref(bus);
}

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// On playbin's streaming thread, shortly before the file's end.
void AboutToFinish(GstElement* playbin, gpointer data) {
  auto* graph = static_cast<MediaGraph*>(data);
  std::lock_guard<std::mutex> hold(graph->loopLock);
  if (!graph->looping.load() || graph->stopping) return;
  graph->gst->objectSet(playbin, "uri", graph->uri.c_str(), nullptr);
  graph->lastLoopMs = SteadyMs();
  graph->restarts.fetch_add(1);
}

// After the file is given again, playbin switches to it on its streaming
// thread, and a change to NULL made meanwhile can wait for that thread
// while the thread waits for the change: both for ever. The switch takes
// milliseconds, so a stop first bars new switches (a short file, or one the
// loop has just begun, would otherwise be given again while it waits), then
// waits out the rest of a second from the last one.
constexpr int64_t kLoopSwitchMs = 1000;

void BeginStop(MediaGraph& graph) {
  int64_t last = -1;
  {
    std::lock_guard<std::mutex> hold(graph.loopLock);
    graph.stopping = true;
    last = graph.lastLoopMs;
  }
  if (last < 0) return;
  const int64_t since = SteadyMs() - last;
  if (since >= 0 && since < kLoopSwitchMs) std::this_thread::sleep_for(std::chrono::milliseconds(kLoopSwitchMs - since));
}

// Once the graph has stopped: a later run loops again.
void EndStop(MediaGraph& graph) {
  std::lock_guard<std::mutex> hold(graph.loopLock);
  graph.stopping = false;
}

}  // namespace

int32_t MediaGraphCreate(MediaGraph** graph) {
  if (!graph) return MEDIA_BAD_ARGUMENT;
  *graph = nullptr;
  const GstApi* gst = StartGstreamer();
  if (!gst) return MEDIA_NO_ENGINE;
  GstElement* playbin = gst->elementFactoryMake("playbin", nullptr);
  if (!playbin) return MEDIA_NO_ENGINE;
  gst->objectSet(playbin, "flags", kPlayAudioOnly, nullptr);
  *graph = new (std::nothrow) MediaGraph;
  if (!*graph) {
    gst->objectUnref(playbin);
    return MEDIA_NO_ENGINE;
  }
  (*graph)->gst = gst;
  (*graph)->playbin = playbin;
  if (vorlix::CurrentVirtualScreen()) {
    GstElement* sink = SilentSink(*gst, *graph);
    if (sink) gst->objectSet(playbin, "audio-sink", sink, nullptr);
  }
  gst->signalConnectData(playbin, "about-to-finish", G_CALLBACK(AboutToFinish), *graph, nullptr, GConnectFlags(0));
  return MEDIA_OK;
}

int32_t MediaGraphRenderFile(MediaGraph* graph, const WCHAR* path) {
  if (!graph || !path) return MEDIA_BAD_ARGUMENT;
  const GstApi& gst = *graph->gst;
  std::string uri = FileUri(gst, path);
  if (uri.empty()) return MEDIA_BAD_ARGUMENT;
  BeginStop(*graph);
  gst.elementSetState(graph->playbin, GST_STATE_NULL);
  EndStop(*graph);
  // Known before prerolling, which may already ask for the file again.
  graph->uri = uri;
  graph->restarts.store(0);
  graph->heardNs.store(0);
  graph->longestBreakNs.store(0);
  graph->heardEndNs = -1;
  gst.objectSet(graph->playbin, "uri", uri.c_str(), nullptr);
  GstStateChangeReturn change = gst.elementSetState(graph->playbin, GST_STATE_PAUSED);
  if (change == GST_STATE_CHANGE_ASYNC)
    change = gst.elementGetState(graph->playbin, nullptr, nullptr, kPrerollTimeout);
  if (change == GST_STATE_CHANGE_FAILURE || change == GST_STATE_CHANGE_ASYNC) {
    gst.elementSetState(graph->playbin, GST_STATE_NULL);
    graph->uri.clear();
    return MEDIA_CANNOT_RENDER;
  }
  DropBusMessages(gst, graph->playbin);
  return MEDIA_OK;
}

int32_t MediaGraphSetLooping(MediaGraph* graph, BOOL looping) {
  if (!graph) return MEDIA_BAD_ARGUMENT;
  graph->looping.store(looping != FALSE);
  return MEDIA_OK;
}

int32_t MediaGraphRestarts(const MediaGraph* graph) { return graph ? graph->restarts.load() : 0; }

int32_t MediaGraphHeard(const MediaGraph* graph, MediaHeard* heard) {
  if (!graph || !heard) return MEDIA_BAD_ARGUMENT;
  heard->soundMs = graph->heardNs.load() / 1000000;
  heard->longestBreakMs = graph->longestBreakNs.load() / 1000000;
  return MEDIA_OK;
}

int32_t MediaGraphRun(MediaGraph* graph) {
  if (!graph) return MEDIA_BAD_ARGUMENT;
  return graph->gst->elementSetState(graph->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE
             ? MEDIA_FAILED
             : MEDIA_OK;
}

int32_t MediaGraphStop(MediaGraph* graph) {
  if (!graph) return MEDIA_BAD_ARGUMENT;
  BeginStop(*graph);
  const GstStateChangeReturn change = graph->gst->elementSetState(graph->playbin, GST_STATE_NULL);
  EndStop(*graph);
  return change == GST_STATE_CHANGE_FAILURE ? MEDIA_FAILED : MEDIA_OK;
}

void MediaGraphRelease(MediaGraph* graph) {
  if (!graph) return;
  BeginStop(*graph);
  graph->gst->elementSetState(graph->playbin, GST_STATE_NULL);
  graph->gst->objectUnref(graph->playbin);
  delete graph;
}
