// The quality levels trade speed for size at the same look: draft for a
// quick check, good for handing on (faster than the show plays on a
// many-core machine at 1080p), best when time does not matter. A key frame
// every two seconds lets players seek.
#include "encoder_plan.h"

#include <gst/gst.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

struct Element {
  const char* name;
  const char* package;
};

// The elements every format needs besides its codecs and muxer.
const Element kCommon[] = {
    {"appsrc", "gstreamer1.0-plugins-base"},       {"videoconvert", "gstreamer1.0-plugins-base"},
    {"audioconvert", "gstreamer1.0-plugins-base"}, {"audioresample", "gstreamer1.0-plugins-base"},
    {"decodebin", "gstreamer1.0-plugins-base"},    {"appsink", "gstreamer1.0-plugins-base"},
    {"queue", "libgstreamer1.0-0"},                {"filesink", "libgstreamer1.0-0"},
};

bool Installed(const char* name) {
  GstElementFactory* factory = gst_element_factory_find(name);
  if (!factory) return false;
  gst_object_unref(factory);
  return true;
}

bool Require(const Element& element, const char* role, std::string* error) {
  if (Installed(element.name)) return true;
  *error = std::string("the ") + role + " (GStreamer element " + element.name +
           ") is missing: install the Debian package " + element.package;
  return false;
}

// AAC encoders in order of preference; the first is the one to install.
const Element kAac[] = {{"avenc_aac", "gstreamer1.0-libav"},
                        {"voaacenc", "gstreamer1.0-plugins-bad"},
                        {"fdkaacenc", "gstreamer1.0-plugins-bad"}};

template <typename T>
T Pick(VideoQuality quality, T draft, T good, T best) {
  switch (quality) {
    case VideoQuality::Draft: return draft;
    case VideoQuality::Good: return good;
    case VideoQuality::Best: return best;
  }
  return good;
}

std::string N(int64_t value) { return std::to_string(value); }

bool PlanMp4(VideoQuality q, int fps, int threads, EncoderPlan* plan, std::string* error) {
  if (!Require({"x264enc", "gstreamer1.0-plugins-ugly"}, "H.264 encoder", error) ||
      !Require({"mp4mux", "gstreamer1.0-plugins-good"}, "MP4 muxer", error))
    return false;
  const Element* aac = nullptr;
  for (const Element& e : kAac)
    if (!aac && Installed(e.name)) aac = &e;
  if (!aac) return Require(kAac[0], "AAC encoder", error);
  // "qual" is constant quality at the rate factor given as "quantizer". The
  // element also takes its bit rate as the ceiling of that mode unless the
  // rate buffer is empty: a ceiling would cut the quality of detailed photos
  // in silence, so there is none.
  plan->video = "video/x-raw,format=I420,colorimetry=bt709 ! queue max-size-buffers=8 ! x264enc pass=qual vbv-buf-capacity=0 quantizer=" +
                N(Pick(q, 26, 21, 18)) + " speed-preset=" + Pick(q, "veryfast", "fast", "slow") +
                " key-int-max=" + N(2 * fps) +
                " threads=" + N(threads) + " ! video/x-h264,profile=high";
  plan->audio = std::string(aac->name) + " bitrate=192000";
  plan->muxer = "mp4mux faststart=true";
  return true;
}

bool PlanWebm(bool av1, VideoQuality q, const PlanSize& size, int threads, EncoderPlan* plan, std::string* error) {
  const int fps = size.fps;
  if (!Require({"webmmux", "gstreamer1.0-plugins-good"}, "WebM muxer", error) ||
      !Require({"opusenc", "gstreamer1.0-plugins-base"}, "Opus encoder", error))
    return false;
  const int tiles = threads >= 8 ? 2 : threads >= 4 ? 1 : 0;  // log2 of the tile columns
  if (av1) {
    if (!Require({"av1enc", "gstreamer1.0-plugins-bad"}, "AV1 encoder", error) ||
        !Require({"av1parse", "gstreamer1.0-plugins-bad"}, "AV1 parser", error))
      return false;
    const int quantizer = Pick(q, 48, 36, 28);
    // Constant quality, held by the quantizer bounds.
    plan->video = "video/x-raw,format=I420,colorimetry=bt709 ! queue max-size-buffers=8 ! av1enc end-usage=q "
                  "min-quantizer=" + N(quantizer) + " max-quantizer=" + N(quantizer) +
                  " cpu-used=" + N(Pick(q, 9, 8, 6)) + " usage-profile=" + Pick(q, "realtime", "realtime", "good-quality") +
                  " row-mt=true tile-columns=" + N(tiles) + " threads=" + N(threads) +
                  " keyframe-max-dist=" + N(2 * fps) + " ! av1parse";  // WebM takes the parsed OBU stream
  } else {
    if (!Require({"vp9enc", "gstreamer1.0-plugins-good"}, "VP9 encoder", error)) return false;
    // A constant quantizer: the element's constrained-quality mode alone
    // lets libvpx's fast mode spend far more bits than the look needs, and
    // takes the bit rate as a ceiling, which would blur exactly the detailed
    // photos a show is made of; so the quantizer is held and the ceiling put
    // out of reach. A deadline of 1 is libvpx's fast mode, a second its good
    // one.
    const int quantizer = Pick(q, 24, 12, 8);
    plan->video = "video/x-raw,format=I420,colorimetry=bt709 ! queue max-size-buffers=8 ! vp9enc end-usage=cq "
                  "cq-level=" + N(quantizer) + " min-quantizer=" + N(quantizer) + " max-quantizer=" + N(quantizer) +
                  " target-bitrate=" + N(INT32_MAX) + " deadline=" + N(Pick<int64_t>(q, 1, 1, 1000000)) +
                  " cpu-used=" + N(Pick(q, 8, 5, 2)) + " row-mt=true tile-columns=" + N(tiles) +
                  " threads=" + N(threads) + " keyframe-max-dist=" + N(2 * fps);
  }
  plan->audio = "opusenc bitrate=128000";
  plan->muxer = "webmmux";
  return true;
}

bool PlanLossless(EncoderPlan* plan, std::string* error) {
  if (!Require({"avenc_ffv1", "gstreamer1.0-libav"}, "FFV1 encoder", error) ||
      !Require({"flacenc", "gstreamer1.0-plugins-good"}, "FLAC encoder", error) ||
      !Require({"matroskamux", "gstreamer1.0-plugins-good"}, "Matroska muxer", error))
    return false;
  // Straight from the screen's bytes: no colour conversion, nothing lost.
  plan->video = "video/x-raw,format=BGRx ! queue max-size-buffers=8 ! avenc_ffv1 threads=auto";
  plan->audio = "flacenc";
  plan->muxer = "matroskamux";
  return true;
}

}  // namespace

bool PlanEncoder(VideoFormat format, VideoQuality quality, const PlanSize& size, int threads, EncoderPlan* plan,
                 std::string* error) {
  for (const Element& e : kCommon)
    if (!Require(e, "building block", error)) return false;
  threads = std::max(1, threads);
  switch (format) {
    case VideoFormat::Mp4: return PlanMp4(quality, size.fps, threads, plan, error);
    case VideoFormat::WebmVp9: return PlanWebm(false, quality, size, threads, plan, error);
    case VideoFormat::WebmAv1: return PlanWebm(true, quality, size, threads, plan, error);
    case VideoFormat::MkvLossless: return PlanLossless(plan, error);
  }
  return false;
}
