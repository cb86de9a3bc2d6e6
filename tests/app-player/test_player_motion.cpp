// Pan and zoom, played by the built player on the virtual screen and its
// virtual clock. The pictures are grey with a red box in their middle; where
// the box lands on screen, measured to a fraction of a pixel from how much
// red each row and column holds, says which part of the picture is shown,
// and is checked against the rule as stated here, apart from the player's:
//   the visible part moves from a start to an end rectangle, each side
//   linearly in s = 3p^2 - 2p^3 of the progress p through the display time;
//   "inner" is the picture divided by 1.12 on both axes; zoom in goes from
//   the whole picture to the centred inner part, zoom out back; a pan keeps
//   the inner size, centred across its way, and ends at the edge it is named
//   after (pan left at the left edge), starting at the opposite one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "show_fixture.h"
#include "tests/support/jpeg_fixture.h"

namespace {

constexpr uint32_t kGrey = 0x5A5A5A, kRed = 0xFF0000;

// The box: picture pixels [30 %, 70 %) of each side.
int BoxStart(int side) { return side * 3 / 10; }
int BoxEnd(int side) { return side * 7 / 10; }

Bytes BoxPicture(int width, int height) {
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool red = x >= BoxStart(width) && x < BoxEnd(width) && y >= BoxStart(height) && y < BoxEnd(height);
      uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      p[0] = red ? 255 : 0x5A;
      p[1] = p[2] = red ? 0 : 0x5A;
    }
  JpegEncodeOptions options;
  options.quality = 100;
  options.fullChroma = true;
  return EncodeJpeg(rgb.data(), width, height, 3, options);
}

struct Rect {
  double x, y, w, h;
};

// The rule, in fractions of the picture.
Rect Visible(uint32_t motion, double p) {
  const double s = 3 * p * p - 2 * p * p * p;
  const double inner = 1 / 1.12, room = 1 - inner, mid = room / 2;
  Rect from{0, 0, 1, 1}, to{0, 0, 1, 1};
  switch (motion) {
    case MOTION_ZOOM_IN: to = {mid, mid, inner, inner}; break;
    case MOTION_ZOOM_OUT: from = {mid, mid, inner, inner}; break;
    case MOTION_PAN_LEFT: from = {room, mid, inner, inner}, to = {0, mid, inner, inner}; break;
    case MOTION_PAN_RIGHT: from = {0, mid, inner, inner}, to = {room, mid, inner, inner}; break;
    case MOTION_PAN_UP: from = {mid, room, inner, inner}, to = {mid, 0, inner, inner}; break;
    case MOTION_PAN_DOWN: from = {mid, 0, inner, inner}, to = {mid, room, inner, inner}; break;
    default: break;
  }
  auto at = [s](double a, double b) { return a + (b - a) * s; };
  return Rect{at(from.x, to.x), at(from.y, to.y), at(from.w, to.w), at(from.h, to.h)};
}

// Where the red box is on screen: left, top, width and height in pixels,
// each pixel counted by how red it is.
struct Measured {
  double left = 0, top = 0, width = 0, height = 0;
};

double Red(uint32_t rgb) { return rgb >> 16 & 0xFF; }

// Redness counts from the grey around the box (0) to the red inside it (1),
// as decoded: JPEG's colour conversion moves both a little.
Measured MeasureBox(const Image& shot) {
  const Box red = FindColour(shot, kRed), frame = FindColour(shot, kGrey);
  const int row = (red.top + red.bottom) / 2, column = (red.left + red.right) / 2;
  const double inside = Red(shot.at(column, row)), outside = Red(shot.at(frame.left, frame.top));
  auto redness = [&](uint32_t rgb) { return std::clamp((Red(rgb) - outside) / (inside - outside), 0.0, 1.0); };
  Measured m;
  double weightedX = 0, weightedY = 0;
  for (int x = frame.left; x < frame.right; ++x) {
    const double a = redness(shot.at(x, row));
    m.width += a, weightedX += (x + 0.5) * a;
  }
  for (int y = frame.top; y < frame.bottom; ++y) {
    const double a = redness(shot.at(column, y));
    m.height += a, weightedY += (y + 0.5) * a;
  }
  m.left = m.width > 0 ? weightedX / m.width - m.width / 2 : 0;
  m.top = m.height > 0 ? weightedY / m.height - m.height / 2 : 0;
  return m;
}

// Where the rule puts the box at progress p, for a picture of pw x ph shown
// in the screen rectangle `frame`.
Measured Expected(uint32_t motion, double p, int pw, int ph, const Box& frame) {
  const Rect v = Visible(motion, p);
  const double sx = frame.width() / (v.w * pw), sy = frame.height() / (v.h * ph);
  return Measured{frame.left + (BoxStart(pw) - v.x * pw) * sx, frame.top + (BoxStart(ph) - v.y * ph) * sy,
                  (BoxEnd(pw) - BoxStart(pw)) * sx, (BoxEnd(ph) - BoxStart(ph)) * sy};
}

// Each measure within `slack` pixels of the range the rule gives between
// progress a and b (the last step drawn may lag the snapshot by one step).
::testing::AssertionResult Within(const Measured& m, const Measured& a, const Measured& b, double slack) {
  const double got[] = {m.left, m.top, m.width, m.height}, lo[] = {a.left, a.top, a.width, a.height},
               hi[] = {b.left, b.top, b.width, b.height};
  const char* names[] = {"left", "top", "width", "height"};
  for (int i = 0; i < 4; ++i) {
    const double low = std::min(lo[i], hi[i]) - slack, high = std::max(lo[i], hi[i]) + slack;
    if (got[i] < low || got[i] > high)
      return ::testing::AssertionFailure() << names[i] << " " << got[i] << " outside " << low << ".." << high;
  }
  return ::testing::AssertionSuccess();
}

class PlayerMotion : public ::testing::Test, public ShowFixture {
 protected:
  static uint64_t Time(const std::string& title) { return std::stoull(title.substr(0, title.find(' '))); }
  static bool Same(const Image& a, const Image& b) { return a.width == b.width && a.rgb == b.rgb; }
  Image Shot(const std::string& name) {
    Image image;
    EXPECT_TRUE(ReadPng(Path(name), image)) << name;
    return image;
  }
};

constexpr uint64_t kStepMs = 15;

// "prefix" followed by the time and ".png".
std::string ShotName(const char* prefix, uint64_t time) {
  std::string name = prefix;
  name += std::to_string(time);
  name += ".png";
  return name;
}  // the longest a drawn position may lag

// One picture on screen for 2 s with its motion, in a show that changes
// only by hand, so the motion runs to its end and stays there.
TEST_F(PlayerMotion, FramesFollowTheRuleAtStartMiddleAndEnd) {
  struct Case {
    const char* what;
    int width, height;
    uint32_t motion;
    uint32_t flags;
  } cases[] = {
      {"wider than the screen, zoom in", 977, 401, MOTION_ZOOM_IN, SHOW_FRAME_MODE},
      {"wider than the screen, pan left", 977, 401, MOTION_PAN_LEFT, SHOW_FRAME_MODE},
      {"taller than the screen, pan up", 401, 979, MOTION_PAN_UP, SHOW_FRAME_MODE},
      {"taller than the screen, zoom out", 401, 979, MOTION_ZOOM_OUT, SHOW_FRAME_MODE},
      {"wider and taller, pan down", 1301, 1001, MOTION_PAN_DOWN, SHOW_FRAME_MODE},
      {"smaller, odd size, pan right", 333, 251, MOTION_PAN_RIGHT, SHOW_FRAME_MODE},
      {"smaller, outside frame mode (rows top-down), zoom in", 333, 251, MOTION_ZOOM_IN, 0},
      {"fitted outside frame mode, pan down", 1301, 1001, MOTION_PAN_DOWN, 0},
  };
  constexpr uint64_t kShowMs = 2000;
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.flags |= c.flags;
    spec.pictures = {{"box", "", BoxPicture(c.width, c.height)}};
    spec.extras = {{kShowMs / 1000.0f, 0, c.motion}};
    const uint64_t times[] = {1, kShowMs / 2 + 5, kShowMs / 4 + 7, kShowMs + 100};
    std::string script;
    for (uint64_t t : times) script += SnapshotAt(t, Path(ShotName("t", t)));
    const ShowRun run = Play(Make(spec), script + "2200 key Escape\n", "virtual:640x480x32");
    ASSERT_EQ(run.exitCode, 1) << c.what << run.err;
    ASSERT_EQ(run.titles().size(), 1u) << c.what;
    const uint64_t start = Time(run.titles()[0]);
    for (uint64_t t : times) {
      const Image shot = Shot(ShotName("t", t));
      const Box frame = FindColour(shot, kGrey);
      ASSERT_GT(frame.width(), 0) << c.what;
      const double late = std::min(1.0, double(t - start) / kShowMs);
      const double early = std::min(1.0, double(t - start - std::min(t - start, kStepMs)) / kShowMs);
      const Measured got = MeasureBox(shot);
      EXPECT_TRUE(Within(got, Expected(c.motion, early, c.width, c.height, frame),
                         Expected(c.motion, late, c.width, c.height, frame), 0.75))
          << c.what << " at " << t << " ms";
    }
    // The check means something: the box moved between start and end.
    const Measured first = MeasureBox(Shot("t1.png")), last = MeasureBox(Shot("t2100.png"));
    EXPECT_GT(std::abs(first.left - last.left) + std::abs(first.top - last.top), 8.0) << c.what;
  }
}

// Snapshots a millisecond apart through a whole pan: the box never moves
// back and never leaps, and it moves on at least once every two steps' time.
TEST_F(PlayerMotion, MovesSteadilyForwardInSubPixelSteps) {
  ShowSpec spec;
  spec.flags |= SHOW_FRAME_MODE;
  spec.pictures = {{"box", "", BoxPicture(640, 480)}};
  spec.extras = {{1.0f, 0, MOTION_PAN_RIGHT}};
  std::string script;
  for (uint64_t t = 100; t <= 900; t += 5) script += SnapshotAt(t, Path(ShotName("s", t)));
  const ShowRun run = Play(Make(spec), script + "1200 key Escape\n", "virtual:320x240x32");
  ASSERT_EQ(run.exitCode, 1) << run.err;
  double previous = MeasureBox(Shot("s100.png")).left, sinceMove = 0;
  for (uint64_t t = 105; t <= 900; t += 5) {
    const double left = MeasureBox(Shot(ShotName("s", t))).left;
    // The view shows the picture at half size: the pan travels 34 screen
    // pixels in a second, at most 0.051 a millisecond in its middle.
    EXPECT_LE(left, previous + 0.02) << t << " ms: moved back";
    EXPECT_GE(left, previous - 2.0) << t << " ms: leapt";
    sinceMove = left < previous - 0.01 ? 0 : sinceMove + 5;
    EXPECT_LE(sinceMove, 2 * kStepMs) << t << " ms: stood still";
    previous = left;
  }
}

// A wipe from the left from a zooming picture into a panning one: halfway,
// the right side still shows the old picture exactly as its motion left it
// (not the picture standing still), and the left side shows the new one
// exactly as its motion starts once the change has ended.
TEST_F(PlayerMotion, AChangeGoesFromWhereTheMotionStandsToWhereTheNextBegins) {
  ShowSpec spec;
  spec.flags |= SHOW_AUTO_ADVANCE | SHOW_TRANSITIONS | SHOW_FRAME_MODE;
  spec.effectMask = 0x000008;  // wipe from the left
  spec.pictures = {{"a", "", BoxPicture(640, 480)}, {"b", "", BoxPicture(800, 480)}};
  spec.extras = {{1.0f, 0, MOTION_ZOOM_IN}, {3.0f, 0, MOTION_PAN_LEFT}};
  const std::string show = Make(spec);
  // Where the change ends in this build: the second title.
  const ShowRun probe = Play(show, "3500 key Escape\n", "virtual:320x240x32");
  ASSERT_EQ(probe.titles().size(), 2u) << probe.err;
  const uint64_t changeEnd = Time(probe.titles()[1]);
  ASSERT_GT(changeEnd, 1100u) << "the change animates";
  const uint64_t middle = 1000 + (changeEnd - 1000) / 2;
  const std::string script = SnapshotAt(1, Path("still.png")) + SnapshotAt(999, Path("before.png")) +
                             SnapshotAt(middle, Path("middle.png")) + SnapshotAt(changeEnd, Path("after.png")) +
                             "3500 key Escape\n";
  const ShowRun run = Play(show, script, "virtual:320x240x32");
  ASSERT_EQ(run.titles(), probe.titles());
  const Image still = Shot("still.png"), before = Shot("before.png"), middleShot = Shot("middle.png"),
              after = Shot("after.png");
  auto sameColumns = [](const Image& a, const Image& b, int from, int to) {
    for (int y = 0; y < a.height; ++y)
      for (int x = from; x < to; ++x)
        if (a.at(x, y) != b.at(x, y)) return false;
    return true;
  };
  EXPECT_FALSE(sameColumns(still, before, 200, 320)) << "the old picture had moved";
  EXPECT_TRUE(sameColumns(before, middleShot, 200, 320)) << "the wipe covers the old picture where its motion stood";
  EXPECT_TRUE(sameColumns(after, middleShot, 0, 100)) << "the wipe uncovers the new picture as its motion begins";
}

// On a palette screen pictures stand still, exactly as they do without a
// motion; on any screen the caption stays where it is over the moving
// picture, a paused show holds the motion, and Escape ends it at once.
TEST_F(PlayerMotion, PaletteScreensStandStill) {
  ShowSpec moving;
  moving.flags |= SHOW_FRAME_MODE;
  moving.pictures = {{"box", "", BoxPicture(977, 401)}};
  moving.extras = {{2.0f, 0, MOTION_ZOOM_IN}};
  ShowSpec still = moving;
  still.extras = {{2.0f, 0, MOTION_NONE}};
  const std::string script =
      SnapshotAt(1, Path("p0.png")) + SnapshotAt(1000, Path("p1.png")) + SnapshotAt(2100, Path("p2.png"));
  ASSERT_EQ(Play(Make(still, "still"), script + "2200 key Escape\n", "virtual:640x480x8").exitCode, 1);
  const Image reference = Shot("p1.png");
  ASSERT_EQ(Play(Make(moving, "moving"), script + "2200 key Escape\n", "virtual:640x480x8").exitCode, 1);
  for (const char* name : {"p0.png", "p1.png", "p2.png"}) EXPECT_TRUE(Same(Shot(name), reference)) << name;
}

TEST_F(PlayerMotion, CaptionStaysStillPauseHoldsAndEscapeEndsAtOnce) {
  ShowSpec spec;
  spec.flags |= SHOW_FRAME_MODE | SHOW_AUTO_ADVANCE | SHOW_CAPTION;
  spec.pictures = {{"box", "A caption", BoxPicture(977, 401)}, {"next", "", BoxPicture(640, 480)}};
  spec.extras = {{4.0f, 0, MOTION_PAN_LEFT}};
  const std::string script = SnapshotAt(1, Path("c0.png")) + SnapshotAt(1000, Path("c1.png")) +
                             "1500 key Space\n" + SnapshotAt(1510, Path("held0.png")) +
                             SnapshotAt(3000, Path("held1.png")) + "3500 key Space\n" +
                             SnapshotAt(3600, Path("again.png")) + "3700 key Escape\n";
  const ShowRun run = Play(Make(spec), script, "virtual:640x480x32");
  ASSERT_EQ(run.exitCode, 1) << run.err;
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back().time, 3700u) << "Escape ends the show while the picture moves";
  const Image c0 = Shot("c0.png"), c1 = Shot("c1.png");
  const Box text0 = FindColour(c0, 0xFFFFFF), text1 = FindColour(c1, 0xFFFFFF);
  ASSERT_GT(text0.width(), 0) << "the caption is drawn";
  EXPECT_EQ(text0.left, text1.left);
  EXPECT_EQ(text0.top, text1.top);
  EXPECT_EQ(text0.right, text1.right);
  EXPECT_EQ(text0.bottom, text1.bottom);
  const double left0 = MeasureBox(c0).left, left1 = MeasureBox(c1).left;
  EXPECT_GT(left1 - left0, 1.0) << "the picture under it moved (a pan left moves the box right)";
  const double held0 = MeasureBox(Shot("held0.png")).left, held1 = MeasureBox(Shot("held1.png")).left;
  EXPECT_EQ(held0, held1) << "paused";
  EXPECT_GT(MeasureBox(Shot("again.png")).left, held1) << "resumed from where it was held";
}

}  // namespace
