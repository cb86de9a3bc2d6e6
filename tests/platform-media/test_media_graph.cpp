// The music graph on the virtual screen (a silent sink): a sound file
// renders, runs and stops; a missing, empty or unplayable file is refused
// at rendering, before anything plays; calls without a graph or a path are
// refused; release takes a graph in any state. A looping graph starts its
// file again at each end of the stream, on and on, until it is stopped, and
// the silent sink hears no break where it does; a looping MP3 whose tag
// says where its music lies is heard without its encoder's silence.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "media_graph.h"
#include "screen/virtual/virtual_screen.h"
#include "tests/platform-media/info_frame.h"
#include "tests/support/child_process.h"
#include "tests/support/heard_sound.h"
#include "tests/support/wav_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class MediaGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorlix::UseVirtualScreen(64, 64, 32);
    char pattern[] = "/tmp/vorlix-media-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const std::string& file : written_) std::remove(file.c_str());
    rmdir(dir_.c_str());
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_ + "/" + name;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
    written_.push_back(path);
    return path;
  }
  static std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

  std::string dir_;
  std::vector<std::string> written_;
};

TEST_F(MediaGraphTest, ASoundFileRendersRunsAndStops) {
  MediaGraph* graph = nullptr;
  ASSERT_EQ(MediaGraphCreate(&graph), MEDIA_OK);
  ASSERT_NE(graph, nullptr);
  const std::wstring path = Wide(Write("quiet tune.wav", SilenceWav(0.1)));
  EXPECT_EQ(MediaGraphRenderFile(graph, path.c_str()), MEDIA_OK);
  EXPECT_EQ(MediaGraphRun(graph), MEDIA_OK);
  EXPECT_EQ(MediaGraphStop(graph), MEDIA_OK);
  MediaGraphRelease(graph);
}

// A file longer than playbin reads ahead, and one so short that it is wholly
// decoded while it prerolls: both start again at each end, with no break a
// listener hears (under 50 ms; the sound's timeline runs on to the sample),
// while the same file played once is heard once.
TEST_F(MediaGraphTest, ALoopingFileStartsAgainAtEachEndWithoutABreakUntilStopped) {
  struct Case {
    double seconds;
    int64_t hearMs;  // how much sound shows that it came round again
  } cases[] = {{2.0, 2600}, {0.25, 1100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const std::wstring path = Wide(Write("loop " + std::to_string(c.seconds) + ".wav", SilenceWav(c.seconds)));
    MediaGraph* once = nullptr;
    MediaGraph* looping = nullptr;
    ASSERT_EQ(MediaGraphCreate(&once), MEDIA_OK);
    ASSERT_EQ(MediaGraphCreate(&looping), MEDIA_OK);
    EXPECT_EQ(MediaGraphSetLooping(looping, TRUE), MEDIA_OK);
    ASSERT_EQ(MediaGraphRenderFile(once, path.c_str()), MEDIA_OK);
    ASSERT_EQ(MediaGraphRenderFile(looping, path.c_str()), MEDIA_OK);
    ASSERT_EQ(MediaGraphRun(once), MEDIA_OK);
    ASSERT_EQ(MediaGraphRun(looping), MEDIA_OK);
    // The limit is for a busy machine; a quiet one takes hearMs.
    EXPECT_TRUE(WaitForSound(looping, c.hearMs, 30000));
    const int64_t fileMs = int64_t(c.seconds * 1000);
    MediaHeard heard{}, heardOnce{};
    ASSERT_EQ(MediaGraphHeard(looping, &heard), MEDIA_OK);
    EXPECT_LT(heard.longestBreakMs, 50) << "the loop is heard as a break";
    EXPECT_GE(MediaGraphRestarts(looping), int32_t(c.hearMs / fileMs));
    // The graph played once started with the other, and has ended by now.
    EXPECT_TRUE(WaitForSound(once, fileMs - 20, 30000));
    ASSERT_EQ(MediaGraphHeard(once, &heardOnce), MEDIA_OK);
    EXPECT_LE(heardOnce.soundMs, fileMs + 20) << "a graph that does not loop plays its file once";
    EXPECT_EQ(MediaGraphRestarts(once), 0);
    ASSERT_EQ(MediaGraphStop(looping), MEDIA_OK);
    const int32_t stopped = MediaGraphRestarts(looping);
    ASSERT_EQ(MediaGraphHeard(looping, &heard), MEDIA_OK);
    usleep(300000);
    MediaHeard after{};
    ASSERT_EQ(MediaGraphHeard(looping, &after), MEDIA_OK);
    EXPECT_EQ(MediaGraphRestarts(looping), stopped) << "nothing starts again once stopped";
    EXPECT_EQ(after.soundMs, heard.soundMs) << "nothing is heard once stopped";
    MediaGraphRelease(looping);
    MediaGraphRelease(once);
  }
  EXPECT_EQ(MediaGraphSetLooping(nullptr, TRUE), MEDIA_BAD_ARGUMENT);
  MediaHeard heard{};
  EXPECT_EQ(MediaGraphHeard(nullptr, &heard), MEDIA_BAD_ARGUMENT);
}

// One second of a 441 Hz tone (44032 samples), mono at 44.1 kHz, as
// GStreamer's LAME encoder writes it: no tag, an encoder delay of 576
// samples, and its last frame padded.
constexpr int64_t kToneSamples = 43 * 1024;

Bytes LameTone(const std::string& path) {
  const RunResult run = RunCommand("timeout 60 gst-launch-1.0 -q audiotestsrc num-buffers=43 samplesperbuffer=1024 "
                                   "freq=441 ! audio/x-raw,format=S16LE,rate=44100,channels=1 ! lamemp3enc ! "
                                   "filesink location=" + Quote(path));
  if (run.exitCode != 0) return {};
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The frames of a constant-rate MPEG-1 layer III stream at 44.1 kHz.
uint32_t CountFrames(const Bytes& mp3) {
  static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  uint32_t frames = 0;
  for (size_t at = 0; at + 4 <= mp3.size() && mp3[at] == 0xFF && (mp3[at + 1] & 0xFE) == 0xFA; ++frames) {
    const size_t length = 144000 * kKbps[mp3[at + 2] >> 4] / 44100 + ((mp3[at + 2] >> 1) & 1);
    if (length == 0) return 0;
    at += length;
  }
  return frames;
}

// An MP3 loops without the silence its encoder put at its start and end
// where its first frame says where the music lies: in LAME's own tag, which
// GStreamer reads itself, or in the same tag as ffmpeg writes it, which it
// does not. With no tag, or one that is cut short or lies, it still loops
// on, only trimmed differently. The sink hears the encoder's silence as a
// break, so the untrimmed file shows that the measure would see it.
TEST_F(MediaGraphTest, ALoopingMp3LeavesOutItsEncodersSilenceWhereItsTagSaysWhereTheMusicIs) {
  const Bytes tone = LameTone(dir_ + "/tone.mp3");
  written_.push_back(dir_ + "/tone.mp3");
  ASSERT_FALSE(tone.empty()) << "lamemp3enc made nothing";
  const uint32_t frames = CountFrames(tone);
  ASSERT_GT(frames * 1152, kToneSamples);
  InfoFrameFields honest;
  honest.frames = frames;
  honest.padding = int(frames * 1152 - 576 - kToneSamples);
  InfoFrameFields lavf = honest;
  lavf.encoder = "Lavf59.27";
  // A 32 kbit/s frame of 104 bytes, too short for the seek table and the
  // extension it says follow: what is left of them lies in the next frames.
  InfoFrameFields cutShort = lavf;
  cutShort.header[2] = 0x10;
  cutShort.flags = 1 | 4;
  Bytes cutShortFrame = InfoFrame(cutShort);
  cutShortFrame.resize(104);
  InfoFrameFields lying = lavf;     // a file far longer than it is, and the largest delay
  lying.frames = 1000000;
  lying.delay = 4095;
  struct Case {
    const char* what;
    Bytes first;              // before the encoder's frames
    int64_t breakAtLeastMs;   // of the loop point
    int64_t breakUnderMs;
  } cases[] = {
      {"LAME tag", InfoFrame(honest), 0, 3},
      {"ffmpeg's tag", InfoFrame(lavf), 0, 3},
      // As today: the silence stays (its length depends on where the last
      // frame ends), and nothing worse comes of the tag.
      {"no tag", {}, 20, 100},
      {"tag cut short", cutShortFrame, 20, 100},
      {"tag that lies", InfoFrame(lying), 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = c.first;
    file.insert(file.end(), tone.begin(), tone.end());
    const std::wstring path = Wide(Write(std::string(c.what) + ".mp3", file));
    MediaGraph* looping = nullptr;
    ASSERT_EQ(MediaGraphCreate(&looping), MEDIA_OK);
    EXPECT_EQ(MediaGraphSetLooping(looping, TRUE), MEDIA_OK);
    ASSERT_EQ(MediaGraphRenderFile(looping, path.c_str()), MEDIA_OK);
    ASSERT_EQ(MediaGraphRun(looping), MEDIA_OK);
    EXPECT_TRUE(WaitForSound(looping, 2600, 30000));
    MediaHeard heard{};
    ASSERT_EQ(MediaGraphHeard(looping, &heard), MEDIA_OK);
    EXPECT_GE(heard.longestBreakMs, c.breakAtLeastMs);
    EXPECT_LT(heard.longestBreakMs, c.breakUnderMs);
    EXPECT_GE(MediaGraphRestarts(looping), 2);
    ASSERT_EQ(MediaGraphStop(looping), MEDIA_OK);
    ASSERT_EQ(MediaGraphHeard(looping, &heard), MEDIA_OK);
    usleep(300000);
    MediaHeard after{};
    ASSERT_EQ(MediaGraphHeard(looping, &after), MEDIA_OK);
    EXPECT_EQ(after.soundMs, heard.soundMs) << "nothing is heard once stopped";
    MediaGraphRelease(looping);
  }

  // Played once, the file with ffmpeg's tag is heard whole, as it is today.
  const std::wstring tagged = Wide(dir_ + "/ffmpeg's tag.mp3");
  MediaGraph* once = nullptr;
  ASSERT_EQ(MediaGraphCreate(&once), MEDIA_OK);
  ASSERT_EQ(MediaGraphRenderFile(once, tagged.c_str()), MEDIA_OK);
  ASSERT_EQ(MediaGraphRun(once), MEDIA_OK);
  const int64_t decodedMs = int64_t(frames) * 1152 * 1000 / 44100;
  EXPECT_TRUE(WaitForSound(once, decodedMs - 20, 30000));
  usleep(300000);
  MediaHeard heardOnce{};
  ASSERT_EQ(MediaGraphHeard(once, &heardOnce), MEDIA_OK);
  EXPECT_LE(heardOnce.soundMs, decodedMs + 20);
  EXPECT_EQ(MediaGraphRestarts(once), 0);
  MediaGraphRelease(once);
}

TEST_F(MediaGraphTest, FilesThatCannotPlayAreRefusedWhenRendered) {
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing", dir_ + "/missing.wav"},
      {"empty", Write("empty.wav", {})},
      {"not sound", Write("noise.wav", Bytes(4000, 0x42))},
  };
  for (const Case& c : cases) {
    MediaGraph* graph = nullptr;
    ASSERT_EQ(MediaGraphCreate(&graph), MEDIA_OK);
    const std::wstring path = Wide(c.path);
    EXPECT_EQ(MediaGraphRenderFile(graph, path.c_str()), MEDIA_CANNOT_RENDER) << c.what;
    MediaGraphRelease(graph);
  }
}

TEST_F(MediaGraphTest, CallsWithoutAGraphOrAPathAreRefused) {
  EXPECT_EQ(MediaGraphCreate(nullptr), MEDIA_BAD_ARGUMENT);
  EXPECT_EQ(MediaGraphRenderFile(nullptr, L"/tmp/x.wav"), MEDIA_BAD_ARGUMENT);
  EXPECT_EQ(MediaGraphRun(nullptr), MEDIA_BAD_ARGUMENT);
  EXPECT_EQ(MediaGraphStop(nullptr), MEDIA_BAD_ARGUMENT);
  MediaGraphRelease(nullptr);
  MediaGraph* graph = nullptr;
  ASSERT_EQ(MediaGraphCreate(&graph), MEDIA_OK);
  EXPECT_EQ(MediaGraphRenderFile(graph, nullptr), MEDIA_BAD_ARGUMENT);
  EXPECT_EQ(MediaGraphRenderFile(graph, L""), MEDIA_BAD_ARGUMENT);
  MediaGraphRelease(graph);
}

}  // namespace
