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
// An MP3 is the exception. Its decoded samples begin with the encoder's
// delay and end with its padding, silence that the gapless switch plays at
// every loop (25 to 50 ms). GStreamer takes it off only for some encoders'
// tags (LAME's own, not those other encoders write in the same layout), and
// says so in the stream's duration. When the file's first frame says where
// its music begins and ends (an Info/Xing frame with a LAME extension), the
// duration shows GStreamer plays every sample, and the graph loops, each
// round is played
// as a segment from the music's first sample to its last: a segment seek
// after prerolling, and at each end of the segment (SEGMENT_DONE, posted on
// the streaming thread in place of the end of stream) the same segment
// again, without flushing, so that it follows on in the running time. The
// seek goes to the audio sink's pad rather than to playbin: an element's
// seek takes its state lock, which a stop changing the state holds while it
// waits for this very thread. Without a usable tag, or without looping, an
// MP3 plays as any other file.
//
// On the virtual screen the silent sink keeps a record of what it took: the
// length of sound and the longest break in it, either in its timeline (the
// running time from one buffer's end to the next one's start) or as quiet
// samples between sounding ones, so that tests can hear whether a loop is
// gapless.
#include "media/gst_api.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "kernel/host_path.h"
#include "media/media_graph.h"
#include "media/mp3_gapless.h"
#include "screen/virtual/virtual_screen.h"

struct MediaGraph {
  const vorlix::GstApi* gst = nullptr;
  GstElement* playbin = nullptr;
  GstElement* audioSink = nullptr;      // set on playbin, which owns it; null for its own choice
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
  int64_t quietNs = 0;                   // quiet samples since the last sounding one; ditto
  bool soundHeard = false;               // ditto
  // The segment each round of a trimmed MP3 plays, in stream time; a stop
  // of -1 while the file plays as it stands.
  std::atomic<int64_t> segmentStartNs{0};
  std::atomic<int64_t> segmentStopNs{-1};
  // Held while the next segment is asked for, so that a stop waits for it
  // and none is asked for after.
  std::recursive_mutex segmentLock;
};

namespace {

using vorlix::GstApi;

// Longest wait for a file to preroll; a local file takes milliseconds.
constexpr GstClockTime kPrerollTimeout = 10 * GST_SECOND;
// A sample this close to zero (about -40 dB) is silence to a listener.
constexpr int kQuietSample = 328;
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
  GstMapInfo map;
  if (!gst.bufferMap(buffer, &map, GST_MAP_READ)) return;
  const size_t samples = map.size / sizeof(int16_t);
  if (samples > 0) {
    const int64_t sampleNs = static_cast<int64_t>(GST_BUFFER_DURATION(buffer)) / static_cast<int64_t>(samples);
    for (size_t i = 0; i < samples; ++i) {
      int16_t sample;
      std::memcpy(&sample, map.data + i * sizeof sample, sizeof sample);
      if (sample > -kQuietSample && sample < kQuietSample) {
        graph->quietNs += sampleNs;
        continue;
      }
      // Silence counts as a break only between sounds: a quiet file has none.
      if (graph->soundHeard && graph->quietNs > graph->longestBreakNs.load())
        graph->longestBreakNs.store(graph->quietNs);
      graph->soundHeard = true;
      graph->quietNs = 0;
    }
  }
  gst.bufferUnmap(buffer, &map);
}

// A sink that takes the sound as 16-bit samples and plays it nowhere, at
// the real pace, and keeps its record in `graph`.
GstElement* SilentSink(const GstApi& gst, MediaGraph* graph) {
  GstElement* sink = gst.parseBinFromDescription(
      "audioconvert ! audio/x-raw,format=S16LE ! fakesink name=heard sync=true signal-handoffs=true", TRUE, nullptr);
  if (!sink) return nullptr;
  GstElement* fakesink = gst.binGetByName(reinterpret_cast<GstBin*>(sink), "heard");
  if (!fakesink) {
    gst.objectUnref(sink);
    return nullptr;
  }
  gst.signalConnectData(fakesink, "handoff", G_CALLBACK(Heard), graph, nullptr, GConnectFlags(0));
  gst.objectUnref(fakesink);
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
  if (!graph->looping.load() || graph->stopping || graph->segmentStopNs.load() >= 0) return;
  graph->gst->objectSet(playbin, "uri", graph->uri.c_str(), nullptr);
  graph->lastLoopMs = SteadyMs();
  graph->restarts.fetch_add(1);
}

// After the file is given again, playbin switches to it on its streaming
// thread, and a change to NULL made meanwhile can wait for that thread
// while the thread waits for the change: both for ever. The switch takes
// milliseconds, so a stop first bars new switches (a short file, or one the
// loop has just begun, would otherwise be given again while it waits), then
// waits out the rest of a second from the last one. A trimmed MP3's next
// segment is asked for under a lock of its own, which a stop also takes,
// so that it waits for an ask under way and none follows; a run after the
// stop plays the file as it stands.
constexpr int64_t kLoopSwitchMs = 1000;

void BeginStop(MediaGraph& graph) {
  {
    std::lock_guard<std::recursive_mutex> hold(graph.segmentLock);
    graph.segmentStopNs.store(-1);
  }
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

// Where the music of the MP3 at `host` lies, when its first frame says so.
vorlix::Mp3Music ReadMp3Music(const std::string& host) {
  FILE* file = std::fopen(host.c_str(), "rb");
  if (!file) return {};
  uint8_t bytes[vorlix::kMp3TagBytes];
  const size_t id3 = vorlix::Id3v2Length(bytes, std::fread(bytes, 1, 10, file));
  size_t got = 0;
  if (std::fseek(file, static_cast<long>(id3), SEEK_SET) == 0)
    got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  return vorlix::Mp3MusicFromTag(bytes, got);
}

// One round of the trimmed file: from its music's start to its end, ending
// in SEGMENT_DONE instead of the end of stream. The first one flushes what
// prerolled; the next ones follow on from where the last one ended.
bool SeekSegment(MediaGraph& graph, bool flush) {
  const GstApi& gst = *graph.gst;
  if (!graph.audioSink) return false;
  GstPad* pad = gst.elementGetStaticPad(graph.audioSink, "sink");
  if (!pad) return false;
  const int flags = GST_SEEK_FLAG_SEGMENT | GST_SEEK_FLAG_ACCURATE | (flush ? GST_SEEK_FLAG_FLUSH : 0);
  GstEvent* seek = gst.eventNewSeek(1.0, GST_FORMAT_TIME, GstSeekFlags(flags), GST_SEEK_TYPE_SET,
                                    graph.segmentStartNs.load(), GST_SEEK_TYPE_SET, graph.segmentStopNs.load());
  const bool sent = seek && gst.padPushEvent(pad, seek);
  gst.objectUnref(pad);
  return sent;
}

// Every message of the pipeline's bus, on the thread that posts it. Nobody
// reads the bus, so each is dropped; the end of a segment starts the next.
GstBusSyncReply SegmentDone(GstBus*, GstMessage* message, gpointer data) {
  auto* graph = static_cast<MediaGraph*>(data);
  if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_SEGMENT_DONE) return GST_BUS_DROP;
  std::lock_guard<std::recursive_mutex> hold(graph->segmentLock);
  if (graph->looping.load() && graph->segmentStopNs.load() >= 0 && SeekSegment(*graph, false))
    graph->restarts.fetch_add(1);
  return GST_BUS_DROP;
}

void SetSyncHandler(const GstApi& gst, GstElement* playbin, GstBusSyncHandler handler, MediaGraph* graph) {
  GstBus* bus = gst.elementGetBus(playbin);
  if (!bus) return;
  gst.busSetSyncHandler(bus, handler, graph, nullptr);
  gst.objectUnref(bus);
}

// Takes the pipeline to PAUSED and waits for it to preroll; false when the
// file will not play.
bool Preroll(const GstApi& gst, GstElement* playbin) {
  GstStateChangeReturn change = gst.elementSetState(playbin, GST_STATE_PAUSED);
  if (change == GST_STATE_CHANGE_ASYNC) change = gst.elementGetState(playbin, nullptr, nullptr, kPrerollTimeout);
  return change != GST_STATE_CHANGE_FAILURE && change != GST_STATE_CHANGE_ASYNC;
}

// Whether GStreamer plays every sample the tag counts, the silence too:
// its duration is then theirs, where its own trimming would give less.
bool PlaysEverySample(const GstApi& gst, GstElement* playbin, const vorlix::Mp3Music& music) {
  gint64 duration = -1;
  if (!gst.elementQueryDuration(playbin, GST_FORMAT_TIME, &duration) || duration < 0) return false;
  const int64_t decodedNs = music.decodedSamples * int64_t(GST_SECOND) / music.sampleRate;
  const int64_t halfFrameNs = music.samplesPerFrame * int64_t(GST_SECOND) / music.sampleRate / 2;
  return duration > decodedNs - halfFrameNs && duration < decodedNs + halfFrameNs;
}

// Prepares a looping MP3 to play its music only, and leaves it prerolled.
// Otherwise (no usable tag, GStreamer's own trimming, a pipeline that
// refuses the segment) it leaves the pipeline stopped, to be prerolled as
// any other file: the first round is then still unheard, so nothing a short
// file asked for while it prerolled here is missed.
bool TrimToMusic(MediaGraph& graph, const std::string& host) {
  const GstApi& gst = *graph.gst;
  const vorlix::Mp3Music music = ReadMp3Music(host);
  if (!music.found) return false;
  if (!graph.audioSink) {
    graph.audioSink = gst.elementFactoryMake("autoaudiosink", nullptr);
    if (!graph.audioSink) return false;
    gst.objectSet(graph.playbin, "audio-sink", graph.audioSink, nullptr);
  }
  // Set before prerolling, so that playbin's ask for the next file finds
  // the graph trimming and is let be.
  graph.segmentStartNs.store(music.firstSample * int64_t(GST_SECOND) / music.sampleRate);
  graph.segmentStopNs.store(music.endSample * int64_t(GST_SECOND) / music.sampleRate);
  SetSyncHandler(gst, graph.playbin, SegmentDone, &graph);
  if (Preroll(gst, graph.playbin) && PlaysEverySample(gst, graph.playbin, music) && SeekSegment(graph, true) &&
      gst.elementGetState(graph.playbin, nullptr, nullptr, kPrerollTimeout) == GST_STATE_CHANGE_SUCCESS)
    return true;
  // Still trimming while it stops, so that playbin's ask meanwhile is let be.
  gst.elementSetState(graph.playbin, GST_STATE_NULL);
  graph.segmentStopNs.store(-1);
  SetSyncHandler(gst, graph.playbin, nullptr, nullptr);
  return false;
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
    (*graph)->audioSink = sink;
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
  SetSyncHandler(gst, graph->playbin, nullptr, nullptr);
  // Known before prerolling, which may already ask for the file again.
  graph->uri = uri;
  graph->restarts.store(0);
  graph->heardNs.store(0);
  graph->longestBreakNs.store(0);
  graph->heardEndNs = -1;
  graph->quietNs = 0;
  graph->soundHeard = false;
  gst.objectSet(graph->playbin, "uri", uri.c_str(), nullptr);
  // The sync handler drops the bus's messages itself.
  if (graph->looping.load() && TrimToMusic(*graph, vorlix::WidePathToHost(path))) return MEDIA_OK;
  if (!Preroll(gst, graph->playbin)) {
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
