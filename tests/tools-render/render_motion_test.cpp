// vorlix-render on a show whose picture pans: the video moves. A lossless
// video of one picture zooming in over two seconds is decoded to RGB; its
// frames are the player's own screen at their moments (the player's motion
// runs on the virtual clock the renderer drives), and they keep changing
// from one frame to the next until the motion is over.
#include <gtest/gtest.h>

#include "show_fixture.h"
#include "tests/support/jpeg_fixture.h"

namespace {

// A picture with something to see move: a grey field with a red box.
Bytes BoxJpeg(int width, int height) {
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3, 0x5A);
  for (int y = height * 3 / 10; y < height * 7 / 10; ++y)
    for (int x = width * 3 / 10; x < width * 7 / 10; ++x) {
      uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      p[0] = 255, p[1] = p[2] = 0;
    }
  JpegEncodeOptions options;
  options.quality = 100;
  options.fullChroma = true;
  return EncodeJpeg(rgb.data(), width, height, 3, options);
}

TEST(RenderMotion, AVideoOfAZoomingPictureMovesFrameByFrameAsTheScreenDid) {
  ShowFixture shows;
  ShowSpec spec;
  spec.flags |= SHOW_AUTO_ADVANCE | SHOW_FRAME_MODE;
  spec.pictures = {{"box", "", BoxJpeg(400, 300)}};
  spec.extras = {{2.0f, 0, MOTION_ZOOM_IN}};
  const std::string show = shows.Make(spec);
  // The player's screen where frame k of a 10-frames-a-second video shows it.
  ScratchDir snaps;
  std::string script;
  for (int t = 0; t < 2000; t += 100) script += SnapshotAt(uint64_t(t) + 1, snaps / Numbered("at", t) + ".png");
  const ShowRun played = shows.Play(show, script, "virtual:160x120x32");
  ASSERT_EQ(played.exitCode, 1) << played.err;

  ScratchDir out;
  const std::string video = out / "show.mkv", frames = out / "frames.rgb";
  const RunResult render = RunCommand("timeout 120 " + Quote(VORLIX_RENDER) + " -q " + Quote(show) + " -o " +
                                      Quote(video) + " --size 160x120 --fps 10");
  ASSERT_EQ(render.exitCode, 0) << render.err;
  RunCommand("timeout 60 gst-launch-1.0 -q filesrc location=" + Quote(video) +
             " ! matroskademux ! avdec_ffv1 ! videoconvert ! video/x-raw,format=RGB ! filesink location=" +
             Quote(frames));
  const Bytes rgb = ReadBytes(frames);
  const size_t frameBytes = 160 * 120 * 3, count = rgb.size() / frameBytes;
  ASSERT_EQ(count, 20u) << "two seconds at 10 frames a second";
  size_t moved = 0;
  for (size_t k = 0; k < count; ++k) {
    const Bytes frame(rgb.begin() + ptrdiff_t(k * frameBytes), rgb.begin() + ptrdiff_t((k + 1) * frameBytes));
    Image snapshot;
    ASSERT_TRUE(ReadPng(snaps / Numbered("at", int(k * 100)) + ".png", snapshot)) << k;
    EXPECT_TRUE(frame == snapshot.rgb) << "frame " << k << " is not the screen at its moment";
    if (k > 0) moved += !std::equal(frame.begin(), frame.end(), rgb.begin() + ptrdiff_t((k - 1) * frameBytes));
  }
  // The first and last frames of an eased motion may move by less than a
  // level of any channel; every other one moves.
  EXPECT_GE(moved, count - 3);
}

}  // namespace
