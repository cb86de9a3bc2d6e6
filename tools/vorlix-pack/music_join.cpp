// One pipeline for all the pieces: each is
//   filesrc ! decodebin ! audioconvert ! audioresample ! capsfilter
// into a sink pad of concat, which lets the pieces through one after the
// other, their times following on; then the encoder (and muxer) and a
// giostreamsink into memory, with no clock, so it runs as fast as it can.
// Every piece is made into the same raw format before concat, since an
// encoder takes no change of format in the middle of its stream; that
// format also makes the samples easy to count. An MP3 also has the samples
// counted at its encoder's input, for the Info frame put before its frames.
#include "music_join.h"

#include <atomic>
#include <gio/gio.h>
#include <gst/gst.h>

#include "encoder_input.h"
#include "mp3_info_frame.h"

namespace {

constexpr int JOINED_RATE = 44100;
constexpr int JOINED_CHANNELS = 2;
constexpr int JOINED_FRAME_BYTES = 2 * JOINED_CHANNELS;  // S16LE
constexpr const char* NO_SOUND = "vorlix-no-sound";

struct Joining {
  std::atomic<bool> segmentSeen{false};
  std::atomic<uint64_t> frames{0};
};

struct Piece {
  int index = 0;
  GstElement *source = nullptr, *decode = nullptr, *convert = nullptr, *resample = nullptr, *caps = nullptr;
};

void LinkSound(GstElement*, GstPad* pad, gpointer data) {
  Piece* piece = static_cast<Piece*>(data);
  GstPad* sink = gst_element_get_static_pad(piece->convert, "sink");
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (caps == nullptr) caps = gst_pad_query_caps(pad, nullptr);
  const char* type = caps != nullptr && gst_caps_get_size(caps) > 0
                         ? gst_structure_get_name(gst_caps_get_structure(caps, 0))
                         : "";
  if (!gst_pad_is_linked(sink) && g_str_equal(type, "audio/x-raw")) gst_pad_link(pad, sink);
  if (caps != nullptr) gst_caps_unref(caps);
  gst_object_unref(sink);
}

// A piece with no sound in it (a video without a sound track, a picture)
// would leave concat waiting for it for ever: it is reported instead.
void CheckSound(GstElement* decode, gpointer data) {
  Piece* piece = static_cast<Piece*>(data);
  GstPad* sink = gst_element_get_static_pad(piece->convert, "sink");
  if (!gst_pad_is_linked(sink)) {
    GstStructure* what = gst_structure_new(NO_SOUND, "piece", G_TYPE_INT, piece->index, nullptr);
    gst_element_post_message(decode, gst_message_new_application(GST_OBJECT(decode), what));
  }
  gst_object_unref(sink);
}

// At concat's output the joined sound is made one stream: concat starts a
// new segment, its times from zero, for each piece, which an encoder takes
// as the end of one stream and the start of another (and FLAC's fails on);
// so one open segment stands for them all (the first piece's may end where
// that piece ends), and each buffer's time is where it stands in the whole,
// from the samples counted before it.
GstPadProbeReturn OneStream(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* join = static_cast<Joining*>(data);
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT) return GST_PAD_PROBE_OK;
    if (join->segmentSeen.exchange(true)) return GST_PAD_PROBE_DROP;
    GstSegment whole;
    gst_segment_init(&whole, GST_FORMAT_TIME);
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_segment(&whole);
    return GST_PAD_PROBE_OK;
  }
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  if (buffer == nullptr) return GST_PAD_PROBE_OK;
  const uint64_t frames = gst_buffer_get_size(buffer) / JOINED_FRAME_BYTES;
  const uint64_t before = join->frames.fetch_add(frames);
  buffer = gst_buffer_make_writable(buffer);
  GST_BUFFER_PTS(buffer) = gst_util_uint64_scale_int(before, GST_SECOND, JOINED_RATE);
  GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale_int(before + frames, GST_SECOND, JOINED_RATE) -
                                GST_BUFFER_PTS(buffer);
  GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
  GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DISCONT);
  GST_PAD_PROBE_INFO_DATA(info) = buffer;
  return GST_PAD_PROBE_OK;
}

// The piece an element of the pipeline belongs to; -1 for the shared part.
int PieceOf(GstObject* element, const std::vector<Piece>& pieces) {
  for (const Piece& piece : pieces) {
    for (GstElement* own : {piece.source, piece.decode, piece.convert, piece.resample, piece.caps}) {
      if (element == GST_OBJECT(own) || gst_object_has_as_ancestor(element, GST_OBJECT(own))) return piece.index;
    }
  }
  return -1;
}

// Waits for the end of the stream or the first failure, and says which
// piece failed.
bool Run(GstElement* pipeline, const std::vector<Piece>& pieces, const std::vector<std::string>& paths,
         std::string* error) {
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    *error = "the music cannot be joined";
    return false;
  }
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* message = gst_bus_timed_pop_filtered(
      bus, GST_CLOCK_TIME_NONE,
      static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_APPLICATION));
  bool ok = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
  if (!ok) {
    int piece = message != nullptr ? PieceOf(GST_MESSAGE_SRC(message), pieces) : -1;
    std::string who = piece >= 0 ? paths[piece] + ": " : std::string();
    if (message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_APPLICATION) {
      *error = who + "no sound in it that a media decoder on this machine can decode";
    } else {
      GError* cause = nullptr;
      if (message != nullptr) gst_message_parse_error(message, &cause, nullptr);
      *error = who + (piece >= 0 ? "cannot be decoded" : "the music cannot be joined") +
               (cause != nullptr ? std::string(": ") + cause->message : "");
      if (cause != nullptr) g_error_free(cause);
    }
  }
  if (message != nullptr) gst_message_unref(message);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  return ok;
}

// The encoding end: from raw sound in to encoded bytes out, as one bin.
GstElement* Encoder(JoinedFormat format) {
  const char* description = format == JoinedFormat::Mp3 ? "audioconvert ! lamemp3enc name=encoder target=1 bitrate=192 cbr=true"
                            : format == JoinedFormat::Flac
                                ? "audioconvert ! flacenc"
                                : "audioconvert ! vorbisenc quality=0.6 ! oggmux";
  GError* failure = nullptr;
  GstElement* bin = gst_parse_bin_from_description(description, TRUE, &failure);
  if (failure != nullptr) g_error_free(failure);
  return bin;
}

std::string MissingEncoder(JoinedFormat format) {
  return format == JoinedFormat::Mp3    ? "GStreamer's LAME encoder (lamemp3enc) is missing; install the Debian "
                                          "package gstreamer1.0-plugins-ugly"
         : format == JoinedFormat::Flac ? "GStreamer's FLAC encoder (flacenc) is missing; install the Debian package "
                                          "gstreamer1.0-plugins-good"
                                        : "GStreamer's Ogg Vorbis encoder (vorbisenc, oggmux) is missing; install the "
                                          "Debian package gstreamer1.0-plugins-base";
}

}  // namespace

JoinedFormat JoinedFormatFor(bool windowsOrWeb, const std::vector<MusicFormat>& pieces) {
  bool allMp3 = true, allLossless = true;
  for (const MusicFormat& piece : pieces) {
    allMp3 = allMp3 && piece.name == "MP3";
    allLossless = allLossless && (piece.name == "PCM WAV" || piece.name == "FLAC" || piece.name == "Ogg FLAC");
  }
  if (windowsOrWeb || allMp3) return JoinedFormat::Mp3;
  return allLossless ? JoinedFormat::Flac : JoinedFormat::OggVorbis;
}

const char* JoinedFormatName(JoinedFormat format) {
  return format == JoinedFormat::Mp3 ? "MP3" : format == JoinedFormat::Flac ? "FLAC" : "Ogg Vorbis";
}

const char* JoinedFormatExtension(JoinedFormat format) {
  return format == JoinedFormat::Mp3 ? ".mp3" : format == JoinedFormat::Flac ? ".flac" : ".ogg";
}

bool JoinMusic(const std::vector<std::string>& paths, JoinedFormat format, std::vector<uint8_t>* joined,
               double* seconds, std::string* error) {
  if (!gst_init_check(nullptr, nullptr, nullptr)) {
    *error = "GStreamer cannot start";
    return false;
  }
  GstElement* pipeline = gst_pipeline_new(nullptr);
  GstElement* concat = gst_element_factory_make("concat", nullptr);
  GstElement* encode = Encoder(format);
  GstElement* sink = gst_element_factory_make("giostreamsink", nullptr);
  std::vector<Piece> pieces(paths.size());
  bool complete = pipeline != nullptr && concat != nullptr && encode != nullptr && sink != nullptr;
  for (size_t i = 0; i < paths.size(); ++i) {
    Piece& piece = pieces[i];
    piece.index = static_cast<int>(i);
    piece.source = gst_element_factory_make("filesrc", nullptr);
    piece.decode = gst_element_factory_make("decodebin", nullptr);
    piece.convert = gst_element_factory_make("audioconvert", nullptr);
    piece.resample = gst_element_factory_make("audioresample", nullptr);
    piece.caps = gst_element_factory_make("capsfilter", nullptr);
    for (GstElement* part : {piece.source, piece.decode, piece.convert, piece.resample, piece.caps}) {
      complete = complete && part != nullptr;
      if (part != nullptr && pipeline != nullptr) gst_bin_add(GST_BIN(pipeline), part);
    }
  }
  for (GstElement* part : {concat, encode, sink}) {
    if (part != nullptr && pipeline != nullptr) gst_bin_add(GST_BIN(pipeline), part);
  }
  if (!complete) {
    *error = encode == nullptr ? MissingEncoder(format)
                               : "GStreamer's decoding and joining elements are missing; install "
                                 "gstreamer1.0-plugins-base";
    for (GstElement* part : {concat, encode, sink}) {
      if (part != nullptr && pipeline == nullptr) gst_object_unref(part);
    }
    if (pipeline != nullptr) gst_object_unref(pipeline);
    return false;
  }
  GstCaps* raw = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                                     "interleaved", "rate", G_TYPE_INT, JOINED_RATE, "channels", G_TYPE_INT,
                                     JOINED_CHANNELS, nullptr);
  bool ok = true;
  for (size_t i = 0; i < paths.size(); ++i) {
    Piece& piece = pieces[i];
    g_object_set(piece.source, "location", paths[i].c_str(), nullptr);
    g_object_set(piece.caps, "caps", raw, nullptr);
    ok = ok && gst_element_link(piece.source, piece.decode) &&
         gst_element_link_many(piece.convert, piece.resample, piece.caps, nullptr);
    // Requested in order: concat plays its sink pads in the order they were made.
    ok = ok && gst_element_link_pads(piece.caps, "src", concat, "sink_%u");
    g_signal_connect(piece.decode, "pad-added", G_CALLBACK(LinkSound), &piece);
    g_signal_connect(piece.decode, "no-more-pads", G_CALLBACK(CheckSound), &piece);
  }
  gst_caps_unref(raw);
  GOutputStream* stream = g_memory_output_stream_new_resizable();
  g_object_set(sink, "stream", stream, nullptr);
  ok = ok && gst_element_link_many(concat, encode, sink, nullptr);
  Joining joining;
  GstPad* joinedPad = gst_element_get_static_pad(concat, "src");
  gst_pad_add_probe(joinedPad,
                    static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                    OneStream, &joining, nullptr);
  gst_object_unref(joinedPad);
  EncoderInput input;
  if (format == JoinedFormat::Mp3) {
    GstElement* lame = gst_bin_get_by_name(GST_BIN(encode), "encoder");
    ok = ok && lame != nullptr && CountEncoderInput(lame, &input);
    if (lame != nullptr) gst_object_unref(lame);
  }
  if (!ok) *error = "the music joiner cannot be put together";
  ok = ok && Run(pipeline, pieces, paths, error);
  gst_object_unref(pipeline);
  if (ok) {
    GMemoryOutputStream* memory = G_MEMORY_OUTPUT_STREAM(stream);
    const uint8_t* data = static_cast<const uint8_t*>(g_memory_output_stream_get_data(memory));
    joined->assign(data, data + g_memory_output_stream_get_data_size(memory));
    *seconds = static_cast<double>(joining.frames.load()) / JOINED_RATE;
    if (joined->empty() || joining.frames.load() == 0) {
      ok = false;
      *error = "the music holds no sound";
    }
    // Without it the music plays as before, only not gapless when it loops.
    if (ok && format == JoinedFormat::Mp3) AddInfoFrame(joined, input.samples, LAME_ENCODER_DELAY);
  }
  g_object_unref(stream);
  return ok;
}
