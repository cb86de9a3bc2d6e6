// The timing rules the video's frames and sound are placed by, and the
// delay handed to the player for --delay.
#include <gtest/gtest.h>

#include "frame_clock.h"
#include "show_recorder.h"
#include "slide_delay.h"

namespace {

TEST(RenderDelay, EveryWholeMillisecondArmsExactlyThatTimer) {
  for (int ms = 0; ms <= 200000; ++ms) ASSERT_EQ(SlideDelayMilliseconds(DelayForMilliseconds(ms)), uint64_t(ms)) << ms;
  for (int ms : {1000000, 1234567, 3599999, 3600000}) EXPECT_EQ(SlideDelayMilliseconds(DelayForMilliseconds(ms)), uint64_t(ms));
}

TEST(RenderFrameClock, FramesCoverTheShowAndSoundFollowsThem) {
  struct Case {
    uint64_t lengthMs;
    uint32_t fps;
    uint64_t frames;
  } cases[] = {{1000, 30, 30}, {1001, 30, 31}, {11036, 30, 332}, {1, 30, 1}, {0, 30, 0}, {999, 1, 1}, {6000, 24, 144}};
  for (const Case& c : cases) {
    const uint64_t n = FramesForLength(c.lengthMs, c.fps);
    EXPECT_EQ(n, c.frames) << c.lengthMs << " ms at " << c.fps;
    // The last frame's moment is inside the show, the next one's is not.
    if (n > 0) {
      EXPECT_LT(FrameOffsetMs(n - 1, c.fps), c.lengthMs);
    }
    EXPECT_GE(FrameOffsetMs(n, c.fps), c.lengthMs);
  }
  // Sound stretches between frames add up to exactly the frames' time.
  uint64_t samples = 0;
  for (uint64_t k = 0; k < 1000; ++k) samples += AudioSamplesBefore(k + 1, 24) - AudioSamplesBefore(k, 24);
  EXPECT_EQ(samples, 1000 * RENDER_AUDIO_RATE / 24);
  EXPECT_EQ(FrameTimeNs(30, 30), 1000000000u);
}

}  // namespace
