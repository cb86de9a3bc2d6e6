// What the show looks like, read back from snapshots of the virtual screen:
// the picture centred on the show's background, full screen in direct and
// frame mode and on a 256-colour screen; a windowed show's window fitted
// and centred for each picture; the caption line drawn only in full-screen
// shows, and the i key toggling it.
#include <gtest/gtest.h>

#include "show_fixture.h"
#include "tests/support/jpeg_fixture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;
constexpr COLORREF kBlueRef = 0x00FF0000;  // 0x00BBGGRR
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

class PlayerWindow : public ::testing::Test, public ShowFixture {
 protected:
  Image Snapshot(const std::string& name) {
    Image image;
    EXPECT_TRUE(ReadPng(Path(name), image)) << name;
    return image;
  }
  std::string Snap(uint64_t time, const std::string& name) { return SnapshotAt(time, Path(name)); }
};

std::string Describe(const Box& b) {
  return std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.width()) + "x" +
         std::to_string(b.height());
}

bool SameBox(const Box& a, const Box& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(PlayerWindow, AFullScreenPictureIsCentredOnTheBackground) {
  struct Case {
    const char* what;
    uint32_t flags;
    const char* screen;
  } cases[] = {
      {"direct", 0, "virtual:1024x768x32"},
      {"frame mode", SHOW_FRAME_MODE, "virtual:1024x768x32"},
      {"direct on a 256-colour screen", 0, "virtual:1024x768x8"},
      {"frame mode on a 256-colour screen", SHOW_FRAME_MODE, "virtual:1024x768x8"},
  };
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.flags |= c.flags;
    spec.background = kBlueRef;
    spec.pictures = {{"red", "", SolidJpeg(200, 100, kRed)}};
    Play(Make(spec), Snap(500, "centred.png") + "600 key Escape\n", c.screen);
    const Image image = Snapshot("centred.png");
    const Box red = FindColour(image, kRed);
    EXPECT_TRUE(SameBox(red, Box{412, 334, 612, 434}))
        << c.what << ": red at " << red.left << "," << red.top << " " << red.width() << "x" << red.height();
    for (auto [x, y] : {std::pair{0, 0}, {1023, 767}, {411, 384}, {612, 384}, {512, 333}, {512, 434}})
      EXPECT_TRUE(NearColour(image.at(x, y), kBlue)) << c.what << " at " << x << "," << y;
  }
}

TEST_F(PlayerWindow, AWindowedShowFitsAndCentresItsWindowForEachPicture) {
  ShowSpec spec;
  spec.windowMode = 1;
  spec.background = kBlueRef;
  spec.pictures = {{"small", "", SolidJpeg(320, 240, kRed)}, {"larger", "", SolidJpeg(400, 300, kRed)}};
  const ShowRun run =
      Play(Make(spec), Snap(500, "small.png") + "600 key Right\n" + Snap(1000, "larger.png") + "1100 key Escape\n");
  EXPECT_EQ(run.titles(), (std::vector<std::string>{"0 small", "600 larger"}));
  const Box small = FindColour(Snapshot("small.png"), kRed);
  const Box larger = FindColour(Snapshot("larger.png"), kRed);
  ASSERT_EQ(small.width(), 320);
  ASSERT_EQ(small.height(), 240);
  EXPECT_EQ(larger.width(), 400);
  EXPECT_EQ(larger.height(), 300);
  // The window's corner is centred from the client size; the picture sits
  // inside by the frame's thickness, the same for every picture.
  const int frameLeft = small.left - (kScreenWidth - 320) / 2, frameTop = small.top - (kScreenHeight - 240) / 2;
  EXPECT_GE(frameLeft, 0);
  EXPECT_GT(frameTop, 0) << "a caption bar above the client area";
  EXPECT_EQ(larger.left - frameLeft, (kScreenWidth - 400) / 2);
  EXPECT_EQ(larger.top - frameTop, (kScreenHeight - 300) / 2);
}

// The window as drawn: every pixel that is not the desktop's black.
Box WindowOnScreen(const Image& image) {
  Box box{image.width, image.height, 0, 0};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y) != 0) {
        box.left = std::min(box.left, x), box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

// A windowed show's window, frame included, fits on the screen for every
// picture: fitted to a picture it takes the picture's size, or the largest
// of its shape whose frame fits; a fixed size is kept whatever the picture.
// The picture and the background are one colour, so that colour is the
// client area; the frame's sides, measured around the first (small)
// picture's window where all of it shows, are the same around every other,
// so none of the frame runs off the screen.
TEST_F(PlayerWindow, AWindowedShowsWindowFitsOnTheScreenFrameIncluded) {
  struct Size {
    int width, height;
  };
  struct Case {
    const char* what;
    int32_t windowMode;
    Size fixed;
    std::vector<Size> pictures;
  } cases[] = {
      {"fitted to each picture", 1, {0, 0}, {{320, 240}, {1200, 900}, {1024, 768}, {3000, 800}, {700, 2000}}},
      {"a fixed size", 2, {960, 600}, {{320, 240}, {1200, 900}, {3000, 2000}, {1024, 768}}},
  };
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.windowMode = c.windowMode;
    spec.windowWidth = c.fixed.width;
    spec.windowHeight = c.fixed.height;
    spec.background = kBlueRef;
    std::string script;
    for (size_t i = 0; i < c.pictures.size(); ++i) {
      spec.pictures.push_back({Numbered("p", int(i)), "", SolidJpeg(c.pictures[i].width, c.pictures[i].height, kBlue)});
      script += Snap(500 * i + 400, Numbered("window", int(i)) + ".png") + std::to_string(500 * i + 450) + " key Right\n";
    }
    Play(Make(spec), script);
    int sides[4] = {};  // left, top, right, bottom
    for (size_t i = 0; i < c.pictures.size(); ++i) {
      SCOPED_TRACE(std::string(c.what) + ", picture " + std::to_string(c.pictures[i].width) + "x" +
                   std::to_string(c.pictures[i].height));
      const Image image = Snapshot(Numbered("window", int(i)) + ".png");
      const Box client = FindColour(image, kBlue), window = WindowOnScreen(image);
      const int measured[4] = {client.left - window.left, client.top - window.top, window.right - client.right,
                               window.bottom - client.bottom};
      if (i == 0) {
        std::copy(measured, measured + 4, sides);
        EXPECT_GT(sides[1], sides[0]) << "a caption bar above the client";
      } else {
        for (int side = 0; side < 4; ++side) EXPECT_EQ(measured[side], sides[side]) << "side " << side << " cut off";
      }
      Size expected = c.windowMode == 1 ? c.pictures[i] : c.fixed;
      const int roomWidth = kScreenWidth - sides[0] - sides[2], roomHeight = kScreenHeight - sides[1] - sides[3];
      if (expected.width > roomWidth || expected.height > roomHeight) {
        const double scale = std::min(double(roomWidth) / expected.width, double(roomHeight) / expected.height);
        expected = {int(expected.width * scale), int(expected.height * scale)};
      }
      EXPECT_NEAR(client.width(), expected.width, 1) << Describe(client);
      EXPECT_NEAR(client.height(), expected.height, 1) << Describe(client);
    }
  }
}

TEST_F(PlayerWindow, AFixedSizeWindowIsCentredAroundASmallerPicture) {
  ShowSpec spec;
  spec.windowMode = 2;
  spec.windowWidth = 500;
  spec.windowHeight = 400;
  spec.background = kBlueRef;
  spec.pictures = {{"small", "", SolidJpeg(320, 240, kRed)}};
  Play(Make(spec), Snap(500, "fixed.png") + "600 key Escape\n");
  const Image image = Snapshot("fixed.png");
  const Box red = FindColour(image, kRed);
  const Box blue = FindColour(image, kBlue);
  EXPECT_EQ(red.width(), 320);
  EXPECT_EQ(red.height(), 240);
  EXPECT_EQ(blue.width(), 500) << "the client area, filled with the background around the picture";
  EXPECT_EQ(blue.height(), 400);
  EXPECT_EQ(blue.left + blue.width() / 2, red.left + red.width() / 2);
  EXPECT_EQ(blue.top + blue.height() / 2, red.top + red.height() / 2);
}

// The caption box (green) at the bottom centre of the screen, with white text.
bool HasCaption(const Image& image) {
  const Box box = FindColour(image, kGreen);
  if (box.width() == 0) return false;
  EXPECT_LE(std::abs((box.left + box.right) / 2 - kScreenWidth / 2), 1);
  EXPECT_GE(box.bottom, kScreenHeight - 2);
  const Box text = FindColour(image, kWhite);
  EXPECT_TRUE(text.left >= box.left && text.right <= box.right && text.top >= box.top) << "text inside its box";
  return true;
}

TEST_F(PlayerWindow, TheCaptionShowsInFullScreenShowsAndTheIKeyTogglesIt) {
  ShowSpec spec;
  spec.flags |= SHOW_CAPTION;
  spec.pictures = {{"one", "the first", SolidJpeg(400, 300, kBlue)}, {"two", "the second", SolidJpeg(400, 300, kBlue)}};
  Play(Make(spec), Snap(500, "c1.png") + "600 char i\n" + Snap(700, "c2.png") + "800 char i\n" +
                       Snap(900, "c3.png") + "950 char I\n" + Snap(1000, "c4.png") + "1100 key Escape\n");
  EXPECT_TRUE(HasCaption(Snapshot("c1.png")));
  EXPECT_FALSE(HasCaption(Snapshot("c2.png")));
  EXPECT_TRUE(HasCaption(Snapshot("c3.png")));
  EXPECT_TRUE(HasCaption(Snapshot("c4.png"))) << "upper-case I does nothing";
}

// In a window the i key still shows the caption, until the next picture
// change applies the full-screen rule again.
TEST_F(PlayerWindow, AWindowedShowDrawsNoCaptionUntilToggledAndLosesItAtTheNextPicture) {
  ShowSpec spec;
  spec.flags |= SHOW_CAPTION;
  spec.windowMode = 2;
  spec.windowWidth = 1000;
  spec.windowHeight = 700;
  spec.caption.position = 0;
  spec.pictures = {{"one", "the first", SolidJpeg(400, 300, kBlue)}, {"two", "the second", SolidJpeg(400, 300, kBlue)}};
  Play(Make(spec), Snap(500, "w1.png") + "600 char i\n" + Snap(700, "w2.png") + "800 char i\n" +
                       Snap(900, "w3.png") + "1000 key Right\n" + Snap(1100, "w4.png") + "1200 key Escape\n");
  EXPECT_EQ(FindColour(Snapshot("w1.png"), kGreen).width(), 0);
  EXPECT_EQ(FindColour(Snapshot("w2.png"), kGreen).width(), 0);
  EXPECT_GT(FindColour(Snapshot("w3.png"), kGreen).width(), 0);
  EXPECT_EQ(FindColour(Snapshot("w4.png"), kGreen).width(), 0);
}

}  // namespace

namespace {

// A fixed window size no screen can hold, or none at all, must not stop the show.
TEST_F(PlayerWindow, AnImpossibleFixedWindowSizeStillShowsThePictures) {
  for (auto [width, height] : {std::pair{100000, 100000}, {-50, -50}, {0, 0}, {2000000000, 1}}) {
    ShowSpec spec;
    spec.windowMode = 2;
    spec.windowWidth = width;
    spec.windowHeight = height;
    spec.pictures = NumberedPictures(2);
    const ShowRun run = Play(Make(spec), "100 key Right\n200 key Escape\n");
    EXPECT_EQ(run.exitCode, 1) << width << "x" << height;
    EXPECT_EQ(run.titles(), (std::vector<std::string>{"0 e0", "100 e1"})) << width << "x" << height;
  }
}

}  // namespace

namespace {

// A fixed size beyond the screen, up to the largest the file can hold, is
// brought within the work area (the whole virtual screen), frame included:
// the window spans the screen's width (and its height where that was asked
// for too), and the picture sits in the middle of the client area.
TEST_F(PlayerWindow, AFixedWindowSizeBeyondTheScreenIsBroughtWithinTheWorkArea) {
  for (auto [width, height] : {std::pair{0x7FFFFFFF, 0x7FFFFFFF}, {5000, 0x7FFFFFFF}, {0x7FFFFFFF, 600}}) {
    ShowSpec spec;
    spec.windowMode = 2;
    spec.windowWidth = width;
    spec.windowHeight = height;
    spec.background = kBlueRef;
    spec.pictures = {{"small", "", SolidJpeg(320, 240, kRed)}};
    const ShowRun run = Play(Make(spec), Snap(500, "huge.png") + "600 key Escape\n");
    EXPECT_EQ(run.exitCode, 1) << width << "x" << height;
    EXPECT_EQ(run.err, "") << width << "x" << height;
    const Image image = Snapshot("huge.png");
    const Box client = FindColour(image, kBlue), red = FindColour(image, kRed), window = WindowOnScreen(image);
    EXPECT_TRUE(window.left == 0 && window.right == kScreenWidth) << width << "x" << height << ": " << Describe(window);
    if (height > kScreenHeight) {
      EXPECT_TRUE(window.top == 0 && window.bottom == kScreenHeight) << Describe(window);
    } else {
      EXPECT_EQ(client.height(), height) << "a height that fits is kept";
    }
    EXPECT_EQ(red.width(), 320) << width << "x" << height;
    EXPECT_EQ(red.height(), 240) << width << "x" << height;
    EXPECT_EQ(red.left - client.left, (client.width() - 320) / 2) << width << "x" << height;
    EXPECT_EQ(red.top - client.top, (client.height() - 240) / 2) << width << "x" << height;
  }
}

}  // namespace

namespace {

// A picture far longer than it is wide (or the other way round) fitted to
// the screen shows as a line one pixel thick, in the middle of the screen,
// on the direct path as on the frame path.
TEST_F(PlayerWindow, AVeryLongPictureShowsAsALine) {
  struct Case {
    const char* what;
    int width, height;
    uint32_t flags;
    Box line;
  } cases[] = {
      {"wide", 6000, 4, 0, Box{0, 239, 640, 240}},
      {"tall", 4, 6000, 0, Box{319, 0, 320, 480}},
      {"wide, in frame mode", 6000, 4, SHOW_FRAME_MODE, Box{0, 239, 640, 240}},
  };
  for (const Case& c : cases) {
    ShowSpec spec;
    spec.flags |= c.flags;
    spec.background = kBlueRef;
    spec.pictures = {{"long", "", SolidJpeg(c.width, c.height, kRed)}};
    Play(Make(spec), Snap(500, "long.png") + "600 key Escape\n", "virtual:640x480x32");
    const Box red = FindColour(Snapshot("long.png"), kRed);
    EXPECT_TRUE(SameBox(red, c.line)) << c.what << ": red at " << red.left << "," << red.top << " " << red.width()
                                      << "x" << red.height();
  }
}

}  // namespace

namespace {

// Between a picture that cannot be decoded and the retry 10 ms later, a show
// with transitions keeps its last frame where it was (outside frame mode the
// view keeps it); the next change then starts from it.
TEST_F(PlayerWindow, AFrameKeptAfterABrokenPictureStaysWhereItWas) {
  ShowSpec spec;
  spec.flags |= SHOW_TRANSITIONS;
  spec.effectMask = 1;
  spec.background = kBlueRef;
  spec.pictures = {{"red", "", SolidJpeg(200, 100, kRed)},
                   {"broken", "", Bytes{'n', 'o', 't', ' ', 'J', 'P', 'E', 'G'}},
                   {"green", "", SolidJpeg(200, 100, kGreen)}};
  const ShowRun run = Play(Make(spec), Snap(50, "before.png") + "100 key Right\n" + Snap(105, "kept.png") +
                                           Snap(3000, "next.png") + "3100 key Escape\n");
  EXPECT_EQ(run.exitCode, 1);
  const Box centred{412, 334, 612, 434};
  const Box before = FindColour(Snapshot("before.png"), kRed);
  const Box kept = FindColour(Snapshot("kept.png"), kRed);
  const Box next = FindColour(Snapshot("next.png"), kGreen);
  EXPECT_TRUE(SameBox(before, centred));
  EXPECT_TRUE(SameBox(kept, centred)) << "red at " << kept.left << "," << kept.top;
  EXPECT_TRUE(NearColour(Snapshot("kept.png").at(100, 50), kBlue)) << "nothing at the corner";
  EXPECT_TRUE(SameBox(next, centred)) << "green at " << next.left << "," << next.top;
}

}  // namespace

namespace {

// A caption shown in a window is placed in the window's client area: centred
// in it, or at its bottom-right corner, whole.
TEST_F(PlayerWindow, ACaptionInAWindowIsPlacedInItsClientArea) {
  struct Case {
    const char* what;
    int position;
  } cases[] = {{"centre", 4}, {"bottom right", 8}};
  for (const Case& c : cases) {
    ShowSpec spec;  // without SHOW_CAPTION: the i key shows the caption
    spec.windowMode = 2;
    spec.windowWidth = 500;
    spec.windowHeight = 400;
    spec.background = kBlueRef;
    spec.caption.position = c.position;
    spec.pictures = {{"one", "the first", SolidJpeg(320, 240, kRed)}};
    Play(Make(spec), "100 char i\n" + Snap(200, "caption.png") + "300 key Escape\n");
    const Image image = Snapshot("caption.png");
    const Box client = FindColour(image, kBlue), box = FindColour(image, kGreen);
    ASSERT_EQ(client.width(), 500) << c.what;
    ASSERT_GT(box.width(), 40) << c.what;
    EXPECT_TRUE(box.left > client.left && box.right <= client.right && box.bottom <= client.bottom) << c.what;
    if (c.position == 4) {
      EXPECT_LE(std::abs((box.left + box.right) - (client.left + client.right)), 2) << c.what;
      EXPECT_LE(std::abs((box.top + box.bottom) - (client.top + client.bottom)), 2) << c.what;
    } else {
      EXPECT_EQ(box.right, client.right) << c.what;
      EXPECT_EQ(box.bottom, client.bottom) << c.what;
    }
  }
}

}  // namespace

namespace {

// 320 x 240 red with an 80 x 60 blue square in the middle.
Bytes TargetJpeg() {
  std::vector<uint8_t> rgb(320 * 240 * 3);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool inner = x >= 120 && x < 200 && y >= 90 && y < 150;
      uint8_t* p = &rgb[size_t(y * 320 + x) * 3];
      p[0] = inner ? 0 : 255, p[1] = 0, p[2] = inner ? 255 : 0;
    }
  JpegEncodeOptions options;
  options.quality = 100;
  options.fullChroma = true;
  return EncodeJpeg(rgb.data(), 320, 240, 3, options);
}

bool NearBox(const Box& a, const Box& b) {
  return std::abs(a.left - b.left) <= 1 && std::abs(a.top - b.top) <= 1 && std::abs(a.right - b.right) <= 1 &&
         std::abs(a.bottom - b.bottom) <= 1;
}

// A windowed show that enlarges pictures fits each one to its window's client
// area, whichever way the picture reaches the view: directly, as a frame, or
// through a transition. In a window the picture's own size the picture shows
// at 1:1; in a 500 x 300 window it is enlarged to 400 x 300, whole.
TEST_F(PlayerWindow, AWindowedShowLooksTheSameWithAndWithoutFrames) {
  struct Window {
    const char* what;
    int32_t mode;
    Box red, blue;  // relative to the client area's top-left corner
  } windows[] = {
      {"a window the picture's size", 1, Box{0, 0, 320, 240}, Box{120, 90, 200, 150}},
      {"a fixed 500 x 300 window", 2, Box{50, 0, 450, 300}, Box{200, 112, 300, 187}},
  };
  struct Path {
    const char* what;
    uint32_t flags;
  } paths[] = {{"direct", 0},
               {"frame mode", SHOW_FRAME_MODE},
               {"transitions", SHOW_TRANSITIONS},
               {"frame mode with transitions", SHOW_FRAME_MODE | SHOW_TRANSITIONS}};
  for (const Window& w : windows)
    for (const Path& p : paths) {
      SCOPED_TRACE(testing::Message() << w.what << ", " << p.what);
      ShowSpec spec;
      spec.flags |= SHOW_FIT_ENLARGE | p.flags;
      spec.effectMask = 1;
      spec.windowMode = w.mode;
      spec.windowWidth = 500;
      spec.windowHeight = 300;
      spec.background = 0x00FFFFFF;
      spec.pictures = {{"target", "", TargetJpeg()}};
      Play(Make(spec), Snap(500, "fitted.png") + "600 key Escape\n");
      const Image image = Snapshot("fitted.png");
      const Box red = FindColour(image, kRed), blue = FindColour(image, kBlue);
      // The client area's corner: where a window of the picture's size puts
      // the picture, and the white background's corner otherwise.
      const Box client = w.mode == 1 ? red : FindColour(image, kWhite);
      auto relative = [&](const Box& b) {
        return Box{b.left - client.left, b.top - client.top, b.right - client.left, b.bottom - client.top};
      };
      EXPECT_TRUE(NearBox(relative(red), w.red))
          << "red at " << relative(red).left << "," << relative(red).top << " " << red.width() << "x" << red.height();
      EXPECT_TRUE(NearBox(relative(blue), w.blue)) << "blue at " << relative(blue).left << "," << relative(blue).top
                                                   << " " << blue.width() << "x" << blue.height();
    }
}

}  // namespace

namespace {

// The next picture is prepared ahead for the area the view has while the one
// before it is on screen. In a window fitted to each picture that area
// changes with the picture, so a frame prepared for it must not be shown:
// each picture fills a window of its own size, whichever way it arrives.
TEST_F(PlayerWindow, APictureShownAfterOneOfAnotherSizeFillsItsOwnFittedWindow) {
  struct Path {
    const char* what;
    uint32_t flags;
  } paths[] = {{"frame mode", SHOW_FRAME_MODE},
               {"frame mode, enlarging", SHOW_FRAME_MODE | SHOW_FIT_ENLARGE},
               {"frame mode with transitions", SHOW_FRAME_MODE | SHOW_TRANSITIONS}};
  const int sizes[][2] = {{200, 150}, {400, 300}, {240, 180}, {120, 90}};
  for (const Path& p : paths) {
    SCOPED_TRACE(p.what);
    ShowSpec spec;
    spec.flags |= p.flags;
    spec.effectMask = 0x000008;
    spec.windowMode = 1;
    spec.background = kBlueRef;
    std::string script;
    for (size_t i = 0; i < std::size(sizes); ++i) {
      spec.pictures.push_back({Numbered("p", int(i)), "", SolidJpeg(sizes[i][0], sizes[i][1], kRed)});
      const uint64_t at = 2000 * i;
      if (i > 0) script += std::to_string(at) + " key Right\n";
      script += Snap(at + 1500, Numbered("fitted", int(i)) + ".png");
    }
    Play(Make(spec), script + std::to_string(2000 * std::size(sizes)) + " key Escape\n");
    for (size_t i = 0; i < std::size(sizes); ++i) {
      const Box red = FindColour(Snapshot(Numbered("fitted", int(i)) + ".png"), kRed);
      EXPECT_EQ(red.width(), sizes[i][0]) << "picture " << i;
      EXPECT_EQ(red.height(), sizes[i][1]) << "picture " << i;
    }
  }
}

}  // namespace
