// The music graph on the virtual screen (a silent sink): a sound file
// renders, runs and stops; a missing, empty or unplayable file is refused
// at rendering, before anything plays; calls without a graph or a path are
// refused; release takes a graph in any state. A looping graph starts its
// file again at each end of the stream, on and on, until it is stopped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "media_graph.h"
#include "screen/virtual/virtual_screen.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// `seconds` of silence as 8 kHz mono 16-bit PCM WAV.
Bytes SilentWav(double seconds = 0.1) {
  const uint32_t samples = uint32_t(8000 * seconds);
  Bytes wav{'R', 'I', 'F', 'F'};
  Put32(wav, 36 + samples * 2);
  for (char c : std::string("WAVEfmt ")) wav.push_back(uint8_t(c));
  Put32(wav, 16);
  Put32(wav, 1 | (1u << 16));
  Put32(wav, 8000);
  Put32(wav, 16000);
  Put32(wav, 2 | (16u << 16));
  for (char c : std::string("data")) wav.push_back(uint8_t(c));
  Put32(wav, samples * 2);
  wav.resize(wav.size() + samples * 2, 0);
  return wav;
}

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
  const std::wstring path = Wide(Write("quiet tune.wav", SilentWav()));
  EXPECT_EQ(MediaGraphRenderFile(graph, path.c_str()), MEDIA_OK);
  EXPECT_EQ(MediaGraphRun(graph), MEDIA_OK);
  EXPECT_EQ(MediaGraphStop(graph), MEDIA_OK);
  MediaGraphRelease(graph);
}

// Waits (in real time: the sink plays at the real pace) up to `limit` for
// the graph to have started its file again `count` times.
bool WaitForRestarts(const MediaGraph* graph, int32_t count, int limitMs) {
  for (int waited = 0; waited < limitMs; waited += 10) {
    if (MediaGraphRestarts(graph) >= count) return true;
    usleep(10000);
  }
  return MediaGraphRestarts(graph) >= count;
}

TEST_F(MediaGraphTest, ALoopingFileStartsAgainAtEachEndUntilStopped) {
  const std::wstring path = Wide(Write("loop.wav", SilentWav(2)));
  MediaGraph* once = nullptr;
  MediaGraph* looping = nullptr;
  ASSERT_EQ(MediaGraphCreate(&once), MEDIA_OK);
  ASSERT_EQ(MediaGraphCreate(&looping), MEDIA_OK);
  EXPECT_EQ(MediaGraphSetLooping(looping, TRUE), MEDIA_OK);
  ASSERT_EQ(MediaGraphRenderFile(once, path.c_str()), MEDIA_OK);
  ASSERT_EQ(MediaGraphRenderFile(looping, path.c_str()), MEDIA_OK);
  ASSERT_EQ(MediaGraphRun(once), MEDIA_OK);
  ASSERT_EQ(MediaGraphRun(looping), MEDIA_OK);
  // 2 s a round (a file shorter than playbin reads ahead would end while it
  // prerolls): two rounds take 4 s at most; the limit is for a busy machine.
  EXPECT_TRUE(WaitForRestarts(looping, 2, 20000)) << MediaGraphRestarts(looping);
  EXPECT_EQ(MediaGraphRestarts(once), 0) << "a graph that does not loop plays its file once";
  ASSERT_EQ(MediaGraphStop(looping), MEDIA_OK);
  const int32_t stopped = MediaGraphRestarts(looping);
  usleep(300000);
  EXPECT_EQ(MediaGraphRestarts(looping), stopped) << "nothing starts again once stopped";
  MediaGraphRelease(looping);
  MediaGraphRelease(once);
  EXPECT_EQ(MediaGraphSetLooping(nullptr, TRUE), MEDIA_BAD_ARGUMENT);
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
