// The music of a show packed for Windows: what a stock Windows cannot play
// (Ogg Vorbis, FLAC) is made into MP3, and MP3 and PCM WAV go in as they
// are, as does any music of a show for Linux. The test music is made with
// GStreamer's own tools, and the packed music read back with them.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "pack_test_support.h"

namespace fs = std::filesystem;

namespace {

// 44100 Hz, one second and a bit: 50 buffers of 1024 samples.
constexpr double TUNE_SECONDS = 50 * 1024 / 44100.0;

bool MakeTune(const std::string& encoder, const std::string& path) {
  return RunCommand("timeout 60 gst-launch-1.0 -q audiotestsrc num-buffers=50 ! audioconvert ! " + encoder +
                    " ! filesink location=" + Quote(path))
             .exitCode == 0;
}

// A WAV file of 16-bit PCM, written by hand.
Bytes PcmWav() {
  const uint32_t samples = 22050;
  Bytes wav;
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(uint8_t(value >> (8 * i)));
  };
  wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
  put(36 + samples * 2, 4);
  wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(1, 2), put(22050, 4), put(44100, 4), put(2, 2), put(16, 2);
  wav.insert(wav.end(), {'d', 'a', 't', 'a'});
  put(samples * 2, 4);
  for (uint32_t i = 0; i < samples; ++i) put(uint32_t(int16_t((i % 50) * 600 - 15000)) & 0xFFFF, 2);
  return wav;
}

double Seconds(const std::string& path) {
  RunResult run = RunCommand("timeout 60 gst-discoverer-1.0 " + Quote(path));
  std::smatch m;
  if (!std::regex_search(run.out, m, std::regex(R"(Duration: (\d+):(\d+):([\d.]+))"))) return -1;
  return std::stod(m[1]) * 3600 + std::stod(m[2]) * 60 + std::stod(m[3]);
}

TEST(PackMusic, AWindowsShowCarriesMusicThatWindowsPlays) {
  ScratchDir dir;
  auto in = [&](const std::string& name) { return Quote(dir / name); };
  WriteBytes(dir / "pe.exe", SmallestPe());
  WriteBytes(dir / "a.jpg", MakeJpeg(16, 16));
  ASSERT_TRUE(MakeTune("vorbisenc ! oggmux", dir / "tune.ogg"));
  ASSERT_TRUE(MakeTune("flacenc", dir / "song.flac"));
  ASSERT_TRUE(MakeTune("lamemp3enc", dir / "hit.mp3"));
  WriteBytes(dir / "voice.wav", PcmWav());
  struct Case {
    const char* music;
    const char* target;  // empty: none given, the player decides
    const char* stored;  // name in the show
    const char* format;  // as --info says
    bool asIs;
  } cases[] = {
      {"tune.ogg", "windows", "tune.mp3", "MP3", false}, {"song.flac", "windows", "song.mp3", "MP3", false},
      {"hit.mp3", "windows", "hit.mp3", "MP3", true},    {"voice.wav", "windows", "voice.wav", "PCM WAV", true},
      {"tune.ogg", "linux", "tune.ogg", "Ogg Vorbis", true},    {"tune.ogg", "", "tune.mp3", "MP3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.music) + " for " + c.target);
    std::string player = std::string(c.target) == "linux" ? Quote(VORLIX_PLAYER) : in("pe.exe");
    std::string target = *c.target ? std::string(" --target ") + c.target : "";
    RunResult run = RunCommand(Pack("-o " + in("show") + target + " --player " + player +
                                    " --music " + in(c.music) + " " + in("a.jpg")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string said = "the music (" + std::string(c.music == std::string("tune.ogg") ? "Ogg Vorbis" : "FLAC") +
                       ") was made into MP3 for Windows";
    EXPECT_EQ(run.err.find(said) != std::string::npos, !c.asIs) << run.err;
    RunResult info = RunCommand(Pack("--info " + in("show")));
    EXPECT_NE(info.out.find("music: \"" + std::string(c.stored) + "\", "), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(std::string(", ") + c.format + "\n"), std::string::npos) << info.out;
    fs::remove_all(dir / "out");
    ASSERT_EQ(RunCommand(Pack("--extract " + in("out") + " " + in("show"))).exitCode, 0);
    std::string extracted = dir / ("out/" + std::string(c.stored));
    if (c.asIs) {
      EXPECT_EQ(ReadBytes(extracted), ReadBytes(dir / c.music));
    } else {
      EXPECT_NEAR(Seconds(extracted), TUNE_SECONDS, 0.1) << "the whole of the music, decodable";
    }
  }
  RunResult json = RunCommand(Pack("--info --json " + in("show")));
  EXPECT_NE(json.out.find("\"format\": \"MP3\"}"), std::string::npos) << json.out;
}

}  // namespace
