// A show with an extension block, played by the player released before the
// block existed, plays exactly as the same show without the block: the same
// trace on the same virtual clock (titles, their times, the end) and the same
// pixels at every snapshot, through auto-advance, transitions and keys.
#include <gtest/gtest.h>

#include "image_end.h"
#include "payload_reader.h"
#include "show_fixture.h"

namespace {

#ifdef VORLIX_RELEASED_PLAYER
constexpr const char* RELEASED = VORLIX_RELEASED_PLAYER;
#else
constexpr const char* RELEASED = nullptr;
#endif

class ReleasedPlayer : public ::testing::Test, public ShowFixture {
 protected:
  // Snapshots at moments of a still picture, of a running transition and
  // after keys, each written under `prefix`.
  static std::string Script(const std::string& prefix) {
    std::string script;
    for (uint64_t time : {50, 1500, 2300, 2700, 4900, 5600, 6400})
      script += SnapshotAt(time, prefix + std::to_string(time) + ".png");
    return script + "7000 key Left\n" + SnapshotAt(7100, prefix + "left.png") + "8000 key Right\n" +
           SnapshotAt(8500, prefix + "right.png") + "9000 key Escape\n";
  }
  static int ExtensionResult(const std::string& show) {
    FILE* file = fopen(show.c_str(), "rb");
    SlideShow read{};
    PayloadLayout layout{};
    PayloadRead(&read, file, ExecutableImageEnd(file), nullptr, nullptr, &layout);
    PayloadRelease(&read);
    fclose(file);
    return layout.extension.result;
  }
};

TEST_F(ReleasedPlayer, PlaysAShowWithTheBlockAsWithoutIt) {
  if (RELEASED == nullptr) GTEST_SKIP() << "the released player could not be built from this source tree";
  ShowSpec spec;
  spec.player = RELEASED;
  spec.hint = true;  // the plain show carries no block at all
  spec.flags |= SHOW_AUTO_ADVANCE | SHOW_TRANSITIONS | SHOW_FRAME_MODE | SHOW_CAPTION | SHOW_LOOP;
  spec.delay = 2;
  spec.effectMask = 0x000009;  // fade, wipe from the left
  spec.pictures = NumberedPictures(3, 320, 200);
  const std::string plain = Make(spec, "plain");
  spec.extensionFlags = EXTENSION_LOOP_MUSIC | 0x80000000u;
  spec.extras = {{0.5f, 0x000800, MOTION_ZOOM_IN}, {7, 0x100000, MOTION_PAN_LEFT}, {0, 0, MOTION_ZOOM_OUT}};
  const std::string extended = Make(spec, "extended");
  ASSERT_EQ(ExtensionResult(extended), EXTENSION_READ) << "the block is there for a newer player";
  ASSERT_EQ(ExtensionResult(plain), EXTENSION_ABSENT);

  const ShowRun without = Play(plain, Script(Path("plain-")), "virtual:640x400x24");
  const ShowRun with = Play(extended, Script(Path("extended-")), "virtual:640x400x24");
  EXPECT_EQ(without.exitCode, 1) << without.err;
  EXPECT_EQ(with.exitCode, without.exitCode) << with.err;
  ASSERT_GE(without.titles().size(), 4u) << "the show advanced by itself and by keys";
  ASSERT_EQ(with.trace.size(), without.trace.size());
  for (size_t i = 0; i < with.trace.size(); ++i) {
    EXPECT_EQ(with.trace[i].time, without.trace[i].time) << i;
    EXPECT_EQ(with.trace[i].event, without.trace[i].event) << i;
  }
  for (const char* shot : {"50", "1500", "2300", "2700", "4900", "5600", "6400", "left", "right"}) {
    Image a, b;
    ASSERT_TRUE(ReadPng(Path(std::string("plain-") + shot + ".png"), a)) << shot;
    ASSERT_TRUE(ReadPng(Path(std::string("extended-") + shot + ".png"), b)) << shot;
    EXPECT_EQ(a.width, b.width) << shot;
    EXPECT_TRUE(a.rgb == b.rgb) << shot << ": the pixels differ";
  }
}

}  // namespace
