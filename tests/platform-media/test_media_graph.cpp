// The music graph on the virtual screen (a silent sink): a sound file
// renders, runs and stops; a missing, empty or unplayable file is refused
// at rendering, before anything plays; calls without a graph or a path are
// refused; release takes a graph in any state. A looping graph starts its
// file again at each end of the stream, on and on, until it is stopped, and
// the silent sink hears no break where it does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "media_graph.h"
#include "screen/virtual/virtual_screen.h"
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

// Waits (in real time: the sink plays at the real pace) up to `limitMs` for
// the graph's sink to have taken `ms` of sound.
bool WaitForSound(const MediaGraph* graph, int64_t ms, int limitMs) {
  MediaHeard heard{};
  for (int waited = 0; waited < limitMs; waited += 10) {
    if (MediaGraphHeard(graph, &heard) == MEDIA_OK && heard.soundMs >= ms) return true;
    usleep(10000);
  }
  return MediaGraphHeard(graph, &heard) == MEDIA_OK && heard.soundMs >= ms;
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
