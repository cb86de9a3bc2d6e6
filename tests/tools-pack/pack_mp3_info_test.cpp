// The MP3s vorlix-pack encodes carry an Info frame that says where their
// music lies. The music is a tone at full strength from its first sample
// to its last, so that where it starts and ends can be seen in what a
// decoder gives back: GStreamer, which trims the frame's LAME tag itself,
// gives exactly the samples that went in; without the frame it gives the
// encoder's delay and the decoder's own first, which measures the delay the
// frame states; our player's reader finds the same bounds. And a show whose
// joined MP3 loops is heard on the virtual screen without the encoder's
// silence at each turn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "media/mp3_gapless.h"
#include "media_graph.h"
#include "mp3_info_frame.h"
#include "music_join.h"
#include "music_transcode.h"
#include "pack_test_support.h"
#include "screen/virtual/virtual_screen.h"
#include "tests/support/heard_sound.h"

namespace fs = std::filesystem;

namespace {

constexpr int DECODER_DELAY = 529;  // what GStreamer's MP3 decoder adds before the first sample
constexpr int LOUD = 6000;          // half the tone's strength

// 16-bit PCM WAV of a 1 kHz tone at its peak from the first sample on.
Bytes ToneWav(int rate, int channels, int64_t samples) {
  const uint32_t data = uint32_t(samples * channels * 2);
  Bytes wav;
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(uint8_t(value >> (8 * i)));
  };
  auto tag = [&](const char* name) {
    for (int i = 0; i < 4; ++i) wav.push_back(uint8_t(name[i]));
  };
  tag("RIFF"), put(36 + data, 4), tag("WAVE"), tag("fmt "), put(16, 4), put(1, 2), put(channels, 2);
  put(rate, 4), put(rate * channels * 2, 4), put(channels * 2, 2), put(16, 2), tag("data"), put(data, 4);
  for (int64_t i = 0; i < samples; ++i) {
    const int16_t value = int16_t(std::lround(12000 * std::cos(2 * M_PI * 1000 * double(i) / rate)));
    for (int c = 0; c < channels; ++c) put(uint16_t(value), 2);
  }
  return wav;
}

// The first channel of the MP3 as GStreamer decodes it, at its own rate.
std::vector<int16_t> Decode(const ScratchDir& dir, const Bytes& mp3, int channels) {
  WriteBytes(dir / "decode.mp3", mp3);
  fs::remove(dir / "decode.raw");
  const RunResult run = RunCommand("timeout 60 gst-launch-1.0 -q filesrc location=" + Quote(dir / "decode.mp3") +
                                   " ! decodebin ! audioconvert ! audio/x-raw,format=S16LE,layout=interleaved ! filesink location=" +
                                   Quote(dir / "decode.raw"));
  if (run.exitCode != 0) return {};
  const Bytes raw = ReadBytes(dir / "decode.raw");
  std::vector<int16_t> first(raw.size() / (2 * channels));
  for (size_t i = 0; i < first.size(); ++i) {
    first[i] = int16_t(raw[i * 2 * channels] | (raw[i * 2 * channels + 1] << 8));
  }
  return first;
}

int64_t FirstLoud(const std::vector<int16_t>& samples) {
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) > LOUD) return int64_t(i);
  }
  return -1;
}

int64_t LastLoud(const std::vector<int16_t>& samples) {
  for (size_t i = samples.size(); i > 0; --i) {
    if (std::abs(samples[i - 1]) > LOUD) return int64_t(i - 1);
  }
  return -1;
}

// The length of the MP3's first frame, from its header.
size_t FirstFrameLength(const Bytes& mp3) {
  static const int kKbps[2][16] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
                                   {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}};
  static const int kRates[4] = {44100, 48000, 32000, 0};
  if (mp3.size() < 4) return 0;
  const int version = (mp3[1] >> 3) & 3;
  const bool mpeg1 = version == 3;
  const int rate = kRates[(mp3[2] >> 2) & 3] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  if (rate == 0) return 0;
  return size_t((mpeg1 ? 144000 : 72000) * kKbps[mpeg1][mp3[2] >> 4] / rate) + ((mp3[2] >> 1) & 1);
}

class PackMp3Info : public ::testing::Test {
 protected:
  ScratchDir dir_;
};

// For each length, rate and channel count the two ways vorlix-pack makes
// an MP3 (one piece converted, several joined) write a frame that GStreamer
// and our reader both trim to exactly the samples given.
TEST_F(PackMp3Info, TheInfoFrameSaysWhereTheMusicLiesForEveryLengthAndLayout) {
  struct Case {
    const char* what;
    int rate;
    int channels;
    std::vector<int64_t> pieces;  // joined when more than one
    int samplesPerFrame;
    int64_t leftByGStreamer = 0;  // samples of padding it plays
  } cases[] = {
      // Of a file this short (two frames, 1727 samples of padding),
      // GStreamer still plays 46 samples of padding (1 ms); our reader's
      // bounds are exact.
      {"one sample", 44100, 1, {1}, 1152, 46},
      {"padded into the frame before the last", 44100, 2, {1153 + 20}, 1152},
      {"one frame's worth", 44100, 2, {576}, 1152},
      {"an odd length, mono", 44100, 1, {12345}, 1152},
      {"an odd length at 48 kHz, stereo", 48000, 2, {9999}, 1152},
      {"an odd length at 48 kHz, mono", 48000, 1, {48001}, 1152},
      {"22.05 kHz, one granule a frame", 22050, 2, {7777}, 576},
      {"22.05 kHz, padded into the frame before the last", 22050, 1, {577 + 10}, 576},
      {"8 kHz mono", 8000, 1, {4001}, 576},
      {"two pieces joined", 44100, 2, {1001, 22051}, 1152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes mp3;
    std::string error;
    int64_t samples = 0;
    std::vector<std::string> paths;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      paths.push_back(dir_ / ("piece" + std::to_string(i) + ".wav"));
      WriteBytes(paths.back(), ToneWav(c.rate, c.channels, c.pieces[i]));
      samples += c.pieces[i];
    }
    if (paths.size() == 1) {
      ASSERT_TRUE(TranscodeToMp3(paths[0], &mp3, &error)) << error;
    } else {
      double seconds = 0;
      ASSERT_TRUE(JoinMusic(paths, JoinedFormat::Mp3, &mp3, &seconds, &error)) << error;
    }
    const int channels = paths.size() == 1 ? c.channels : 2;
    const int64_t period = c.rate / 1000;  // the tone's last peak lies within one of the end

    const vorlix::Mp3Music music = vorlix::Mp3MusicFromTag(mp3.data(), mp3.size());
    ASSERT_TRUE(music.found);
    EXPECT_EQ(music.sampleRate, c.rate);
    EXPECT_EQ(music.samplesPerFrame, c.samplesPerFrame);
    EXPECT_EQ(music.firstSample, 576 + DECODER_DELAY);
    EXPECT_EQ(music.endSample - music.firstSample, samples);

    // GStreamer trims the frame itself, to the sample; the music is there
    // from the first sample to the last.
    const std::vector<int16_t> trimmed = Decode(dir_, mp3, channels);
    EXPECT_EQ(int64_t(trimmed.size()), samples + c.leftByGStreamer);
    if (samples > 1) {
      EXPECT_EQ(FirstLoud(trimmed), 0);
      EXPECT_GE(LastLoud(trimmed), samples - period);
    }

    // Without the frame it plays every sample the frames hold, the ones
    // the frame counts, and the music starts after the delay it states.
    const size_t infoLength = FirstFrameLength(mp3);
    ASSERT_GT(infoLength, 0u);
    const Bytes frames(mp3.begin() + ptrdiff_t(infoLength), mp3.end());
    const std::vector<int16_t> untrimmed = Decode(dir_, frames, channels);
    EXPECT_EQ(int64_t(untrimmed.size()), music.decodedSamples);
    if (samples > 1) {
      EXPECT_EQ(FirstLoud(untrimmed), music.firstSample) << "the encoder's delay measured";
      EXPECT_GE(LastLoud(untrimmed), music.endSample - period);
      EXPECT_LT(LastLoud(untrimmed), music.endSample);
    }
  }
}

// A stream the frame cannot speak for truly is left as it is.
TEST_F(PackMp3Info, NoFrameIsAddedToAStreamItWouldMisdescribe) {
  WriteBytes(dir_ / "tone.wav", ToneWav(44100, 2, 5000));
  Bytes tagged;
  std::string error;
  ASSERT_TRUE(TranscodeToMp3(dir_ / "tone.wav", &tagged, &error)) << error;
  const Bytes frames(tagged.begin() + ptrdiff_t(FirstFrameLength(tagged)), tagged.end());
  // One more than the frames hold after the encoder's delay.
  const int64_t tooMany = vorlix::Mp3MusicFromTag(tagged.data(), tagged.size()).decodedSamples - LAME_ENCODER_DELAY + 1;
  Bytes cut = frames;
  cut.resize(cut.size() - 10);
  Bytes withId3(10 + frames.size(), 0);
  std::memcpy(withId3.data(), "ID3\4", 4);
  std::copy(frames.begin(), frames.end(), withId3.begin() + 10);
  struct Case {
    const char* what;
    Bytes stream;
    int64_t samples;
  } cases[] = {
      {"nothing", {}, 5000},
      {"no MP3", Bytes(4000, 'x'), 5000},
      {"its last frame cut short", cut, 5000},
      {"something before its first frame", withId3, 5000},
      {"more samples than its frames hold", frames, tooMany},
      {"too few samples for the padding's 12 bits", frames, 1},
      {"no samples", frames, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream = c.stream;
    EXPECT_FALSE(AddInfoFrame(&stream, c.samples, LAME_ENCODER_DELAY));
    EXPECT_TRUE(stream == c.stream) << "the stream is left as it was";
  }
}

// Two pieces joined into a show's MP3 (a show for Windows makes its music
// MP3), looped by the player's music graph on the virtual screen's silent
// sink: the turn is heard without a break. The same file without its first
// frame is what vorlix-pack wrote before, and shows that the measure hears
// the encoder's silence.
TEST_F(PackMp3Info, AShowsJoinedMp3LoopsWithoutItsEncodersSilence) {
  vorlix::UseVirtualScreen(64, 64, 32);
  WriteBytes(dir_ / "pe.exe", SmallestPe());
  WriteBytes(dir_ / "a.jpg", MakeJpeg(16, 16));
  WriteBytes(dir_ / "low.wav", ToneWav(44100, 2, 22050));
  WriteBytes(dir_ / "odd.wav", ToneWav(48000, 1, 24001));
  const RunResult pack = RunCommand(Pack("-q -o " + Quote(dir_ / "show") + " --target windows --player " +
                                         Quote(dir_ / "pe.exe") + " --music " + Quote(dir_ / "low.wav") +
                                         " --music " + Quote(dir_ / "odd.wav") + " --loop-music --no-transitions " +
                                         Quote(dir_ / "a.jpg")));
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  ASSERT_EQ(RunCommand(Pack("--extract " + Quote(dir_ / "out") + " " + Quote(dir_ / "show"))).exitCode, 0);
  const Bytes packed = ReadBytes(dir_ / "out/low.mp3");
  const size_t infoLength = FirstFrameLength(packed);
  ASSERT_TRUE(vorlix::Mp3MusicFromTag(packed.data(), packed.size()).found);
  WriteBytes(dir_ / "untagged.mp3", Bytes(packed.begin() + ptrdiff_t(infoLength), packed.end()));
  struct Case {
    const char* file;
    int64_t breakAtLeastMs;
    int64_t breakUnderMs;
  } cases[] = {
      {"out/low.mp3", 0, 3},
      {"untagged.mp3", 20, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir_ / c.file;
    const std::wstring wide(path.begin(), path.end());
    MediaGraph* looping = nullptr;
    ASSERT_EQ(MediaGraphCreate(&looping), MEDIA_OK);
    EXPECT_EQ(MediaGraphSetLooping(looping, TRUE), MEDIA_OK);
    ASSERT_EQ(MediaGraphRenderFile(looping, wide.c_str()), MEDIA_OK);
    ASSERT_EQ(MediaGraphRun(looping), MEDIA_OK);
    // The limit is for a busy machine; a quiet one takes 2.6 s.
    EXPECT_TRUE(WaitForSound(looping, 2600, 30000));
    MediaHeard heard{};
    ASSERT_EQ(MediaGraphHeard(looping, &heard), MEDIA_OK);
    EXPECT_GE(heard.longestBreakMs, c.breakAtLeastMs);
    EXPECT_LT(heard.longestBreakMs, c.breakUnderMs);
    EXPECT_GE(MediaGraphRestarts(looping), 2);
    MediaGraphRelease(looping);
  }
}

}  // namespace
