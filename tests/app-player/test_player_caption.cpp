// Captions as long as a camera's description, read back from snapshots of
// the virtual screen at each of the nine places, full screen and in a
// window: the caption stays inside the visible client area, wrapped at its
// words, its box grown to the lines, cut at the last whole line when even
// that is too tall; none of its text is lost. A caption that fits is drawn
// exactly as it always was, and a tab is a space.
#include <gtest/gtest.h>

#include "show_fixture.h"

namespace {

constexpr uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00;
constexpr COLORREF kBlueRef = 0x00FF0000;  // 0x00BBGGRR

// Words, a word longer than any line of the window, and a tab between two.
const char kLongCaption[] =
    "A long description as cameras write them: the harbour at dusk from the old lighthouse, "
    "with the ferry leaving for the islands and gulls over the pier\tin the last light, "
    "Pneumonoultramicroscopicsilicovolcanoconiosis-and-more-of-it, taken on holiday in 2021";

class PlayerCaption : public ::testing::Test, public ShowFixture {
 protected:
  // The picture on screen with its caption: full screen, or in a fixed
  // window of `width` x `height` where the i key shows the caption.
  Image Show(const std::string& caption, int position, bool windowed, int width = 500, int height = 400,
             const char* screen = "virtual:1024x768x32") {
    ShowSpec spec;
    spec.background = kBlueRef;
    spec.caption.position = position;
    spec.pictures = {{"one", caption, SolidJpeg(320, 240, kBlue)}};
    std::string script;
    if (windowed) {
      spec.windowMode = 2;
      spec.windowWidth = width;
      spec.windowHeight = height;
      script = "100 char i\n";
    } else {
      spec.flags |= SHOW_CAPTION;
    }
    const std::string path = Path("caption" + std::to_string(++snapshots_) + ".png");
    Play(Make(spec), script + SnapshotAt(200, path) + "300 key Escape\n", screen);
    Image image;
    EXPECT_TRUE(ReadPng(path, image)) << path;
    return image;
  }
  int snapshots_ = 0;
};

// The client area: the blue the picture and the background fill, or the
// whole screen in a full-screen show.
Box ClientArea(const Image& image, bool windowed) {
  return windowed ? FindColour(image, kBlue) : Box{0, 0, image.width, image.height};
}

// The text's ink: white text on a green box over blue has red only where
// there is text, so the red channel's sum inside the area measures it.
uint64_t Ink(const Image& image, const Box& area) {
  uint64_t sum = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) sum += image.at(x, y) >> 16;
  return sum;
}

bool Inside(const Box& inner, const Box& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Describe(const Box& b) {
  return std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.width()) + "x" +
         std::to_string(b.height());
}

uint64_t PixelHash(const Image& image) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (uint8_t byte : image.rgb) hash = (hash ^ byte) * 1099511628211ull;
  return hash ^ uint64_t(image.width) << 32 ^ uint64_t(image.height);
}

// Snapshots of "the first" at the nine places, made before captions
// wrapped, kept as hashes of their pixels: full screen, then in a 500 x 400
// window.
TEST_F(PlayerCaption, ShortCaptionsAreDrawnAsTheyAlwaysWere) {
  const uint64_t fullScreen[9] = {0x0dca5ab356ff9d63ull, 0xc9b5ba685a211713ull, 0x149c7872e59b3383ull,
                                  0xeabb8aa7b7327163ull, 0x4697da1c09e4cbc7ull, 0x882bc80a61d08983ull,
                                  0x2a0556fdfdc59d63ull, 0x85890ca24ab21713ull, 0xd4b35547d28b3383ull};
  const uint64_t inWindow[9] = {0x9fde80af70d4bec3ull, 0x401328786b926d03ull, 0xb192b9db3dc9a0c3ull,
                                0x02cbaf599f617fa1ull, 0x4949528c4eca9b47ull, 0x1f28aae9dde6ba01ull,
                                0x032f172e26794f63ull, 0x96896a60c601d603ull, 0x9ed1f8c0b3496783ull};
  for (bool windowed : {false, true})
    for (int position = 0; position < 9; ++position)
      EXPECT_EQ(PixelHash(Show("the first", position, windowed)), (windowed ? inWindow : fullScreen)[position])
          << (windowed ? "windowed" : "full screen") << ", place " << position;
}

// The reference ink: the same caption in one line on a screen wide enough
// to hold it. Wrapped, it must lose none of that (the spaces it breaks at
// have none); a caption cut at an edge loses the glyphs beyond it.
TEST_F(PlayerCaption, ALongCaptionWrapsInsideTheClientAreaAtEveryPlace) {
  const Image wide = Show(kLongCaption, 0, false, 0, 0, "virtual:4000x300x32");
  const Box oneLine = FindColour(wide, kGreen);
  ASSERT_GT(oneLine.width(), 2000) << "the caption is longer than any screen here";
  ASSERT_LT(oneLine.right, 4000);
  const uint64_t ink = Ink(wide, Box{0, 0, wide.width, wide.height});
  for (bool windowed : {false, true})
    for (int position = 0; position < 9; ++position) {
      const std::string what = std::string(windowed ? "windowed" : "full screen") + ", place " + std::to_string(position);
      const Image image = Show(kLongCaption, position, windowed);
      const Box client = ClientArea(image, windowed), box = FindColour(image, kGreen);
      ASSERT_GT(client.width(), 0) << what;
      EXPECT_TRUE(Inside(box, client)) << what << ": the box at " << Describe(box) << " in " << Describe(client);
      EXPECT_GT(box.height(), 2 * oneLine.height()) << what << ": several lines";
      const uint64_t drawn = Ink(image, client);
      EXPECT_NEAR(double(drawn), double(ink), double(ink) * 0.002) << what << ": text lost at the edges";
    }
}

// A window too low for every line shows the lines that fit whole; its box
// is a whole number of lines high.
TEST_F(PlayerCaption, ACaptionTallerThanTheWindowIsCutAtItsLastWholeLine) {
  const Box line = FindColour(Show("one line", 4, true, 400, 130), kGreen);
  ASSERT_GT(line.height(), 10);
  const int lineHeight = line.height() - 1;  // the box is one pixel higher than its text
  for (int position : {0, 4, 8}) {
    const Image image = Show(kLongCaption, position, true, 400, 130);
    const Box client = ClientArea(image, true), box = FindColour(image, kGreen);
    EXPECT_TRUE(Inside(box, client)) << position << ": the box at " << Describe(box) << " in " << Describe(client);
    EXPECT_EQ((box.height() - 1) % lineHeight, 0) << position << ": " << box.height();
    EXPECT_EQ((box.height() - 1) / lineHeight, (client.height() - 1) / lineHeight) << position;
  }
}

TEST_F(PlayerCaption, ATabIsShownAsASpace) {
  for (bool windowed : {false, true}) {
    const Image tab = Show("left\tright", 4, windowed), space = Show("left right", 4, windowed);
    EXPECT_EQ(PixelHash(tab), PixelHash(space)) << (windowed ? "windowed" : "full screen");
  }
}

}  // namespace
