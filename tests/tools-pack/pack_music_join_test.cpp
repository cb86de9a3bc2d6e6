// Music given several times is joined, in order, into the show's one music
// file. The pieces are tones of different pitches in different formats and
// sample rates, made with GStreamer's own tools; the joined file is read
// back out of the show and decoded, and each stretch of it should carry the
// pitch of its piece, in the order given, for as long as that piece lasts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "pack_test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int RATE = 44100;  // what the decoded music is read back at

struct Tone {
  const char* name;
  int hertz;
  int rate;
  int channels;
  const char* encoder;
};

// Half a second each: a low tone as 22.05 kHz mono WAV, a middle one as FLAC,
// a high one as Ogg Vorbis at 48 kHz.
const Tone TONES[] = {
    {"low.wav", 440, 22050, 1, "wavenc"},
    {"middle.flac", 880, 44100, 2, "flacenc"},
    {"high.ogg", 1760, 48000, 2, "vorbisenc ! oggmux"},
};
constexpr double TONE_SECONDS = 0.5;

bool MakeTone(const Tone& tone, const std::string& path) {
  const int perBuffer = tone.rate / 20;
  return RunCommand("timeout 60 gst-launch-1.0 -q audiotestsrc freq=" + std::to_string(tone.hertz) +
                    " num-buffers=10 samplesperbuffer=" + std::to_string(perBuffer) + " ! audio/x-raw,rate=" +
                    std::to_string(tone.rate) + ",channels=" + std::to_string(tone.channels) +
                    " ! audioconvert ! " + tone.encoder + " ! filesink location=" + Quote(path))
             .exitCode == 0;
}

// The music decoded to 44.1 kHz mono samples; empty when it cannot be.
std::vector<int16_t> Decode(const std::string& path, const std::string& raw) {
  RunResult run = RunCommand("timeout 60 gst-launch-1.0 -q filesrc location=" + Quote(path) +
                             " ! decodebin ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=" +
                             std::to_string(RATE) + " ! filesink location=" + Quote(raw));
  if (run.exitCode != 0) return {};
  Bytes bytes = ReadBytes(raw);
  std::vector<int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// The pitch of samples [from, to), from how often the wave rises through zero.
double Pitch(const std::vector<int16_t>& samples, size_t from, size_t to) {
  int rises = 0;
  for (size_t i = from + 1; i < to && i < samples.size(); ++i) rises += samples[i - 1] < 0 && samples[i] >= 0;
  return rises * double(RATE) / double(to - from);
}

class PackMusicJoin : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir_ / "pe.exe", SmallestPe());
    WriteBytes(dir_ / "a.jpg", MakeJpeg(16, 16));
    for (const Tone& tone : TONES) ASSERT_TRUE(MakeTone(tone, dir_ / tone.name)) << tone.name;
  }
  std::string In(const std::string& name) const { return Quote(dir_ / name); }

  ScratchDir dir_;
};

TEST_F(PackMusicJoin, PiecesAreJoinedInOrderIntoOneFileOfTheirWholeLength) {
  struct Case {
    std::vector<int> pieces;  // indexes into TONES, in the order given
    const char* target;
    const char* stored;   // the joined file's name in the show
    const char* format;   // as --info names it
    double slack;         // seconds the decoded length may be off the sum
  } cases[] = {
      // Lossless pieces stay lossless, and keep their length to the sample.
      {{0, 1}, "linux", "low.flac", "FLAC", 0.002},
      // A lossy piece among them: Ogg Vorbis, which also keeps the length.
      {{2, 0, 1}, "linux", "high.ogg", "Ogg Vorbis", 0.002},
      // Windows plays MP3, whose encoder pads the ends; the Info frame says
      // by how much, and GStreamer takes the padding off again.
      {{1, 2, 0}, "windows", "middle.mp3", "MP3", 0.002},
  };
  for (const Case& c : cases) {
    std::string music, order;
    for (int piece : c.pieces) music += " --music " + In(TONES[piece].name), order += TONES[piece].name + std::string(" ");
    SCOPED_TRACE(order + "for " + c.target);
    std::string player = std::string(c.target) == "linux" ? Quote(VORLIX_PLAYER) : In("pe.exe");
    RunResult run = RunCommand(Pack("-o " + In("show") + " --target " + c.target + " --player " + player + music +
                                    " --fit-to-music --no-transitions " + In("a.jpg")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const double sum = TONE_SECONDS * double(c.pieces.size());
    char lasts[64];
    snprintf(lasts, sizeof lasts, "the music lasts %.3f s", sum);
    EXPECT_NE(run.out.find(lasts), std::string::npos) << "--fit-to-music shares out the joined length\n" << run.out;
    EXPECT_NE(run.err.find("pieces of music were joined into one " + std::string(c.format) + " file"),
              std::string::npos)
        << run.err;
    RunResult info = RunCommand(Pack("--info " + In("show")));
    EXPECT_NE(info.out.find("music: \"" + std::string(c.stored) + "\", "), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(std::string(", ") + c.format + "\n"), std::string::npos) << info.out;
    fs::remove_all(dir_ / "out");
    ASSERT_EQ(RunCommand(Pack("--extract " + In("out") + " " + In("show"))).exitCode, 0);
    std::vector<int16_t> samples = Decode(dir_ / ("out/" + std::string(c.stored)), dir_ / "joined.raw");
    ASSERT_FALSE(samples.empty());
    EXPECT_NEAR(samples.size() / double(RATE), sum, c.slack);
    // The pitch is judged well inside each piece, away from the joints.
    const size_t piece = size_t(TONE_SECONDS * RATE);
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      const double expected = TONES[c.pieces[i]].hertz;
      EXPECT_NEAR(Pitch(samples, i * piece + piece / 5, (i + 1) * piece - piece / 5), expected, expected * 0.03)
          << "piece " << i << ", " << TONES[c.pieces[i]].name;
    }
  }
}

TEST_F(PackMusicJoin, APieceThatIsNoMusicFailsThePackNamingIt) {
  WriteBytes(dir_ / "text.ogg", Bytes(4000, 'x'));
  Bytes cut = ReadBytes(dir_ / "high.ogg");
  cut.resize(cut.size() / 3);
  WriteBytes(dir_ / "cut.ogg", cut);
  struct Case {
    const char* bad;
    const char* said;
  } cases[] = {
      {"a.jpg", "a.jpg: no sound in it"},
      {"text.ogg", "text.ogg: "},
      {"missing.flac", "missing.flac: No such file or directory"},
      {"cut.ogg", "cut.ogg: cannot be decoded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    RunResult run = RunCommand(Pack("-o " + In("show") + " --player " + Quote(VORLIX_PLAYER) + " --music " +
                                    In("low.wav") + " --music " + In(c.bad) + " " + In("a.jpg")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("low.wav"), std::string::npos) << "the good piece is not blamed\n" << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "show")) << "nothing written";
  }
}

}  // namespace
