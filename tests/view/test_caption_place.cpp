// Caption placement in an area and the logical font built from a style.
#include <gtest/gtest.h>

#include <cstring>

#include "view/caption.h"

namespace {

// Positions count row by row from the top left, so the column is position % 3 and the row position
// / 3. The columns start at 0, (1024 - 200) / 2 = 412 and 1024 - 200 = 824, the rows at 0, (768 -
// 16) / 2 = 376 and 768 - 16 = 752. A position outside 0..8 lands at the top left.
TEST(PlaceCaptionInArea, NinePositionsAndTheRest) {
  // A 200 x 16 extent on a 1024 x 768 screen.
  const RECT measured{0, 0, 200, 16};
  const struct {
    int position;
    LONG left, top;
  } cases[] = {
      {0, 0, 0},     {1, 412, 0},     {2, 824, 0},     {3, 0, 376}, {4, 412, 376},
      {5, 824, 376}, {6, 0, 752},     {7, 412, 752},   {8, 824, 752},
      {9, 0, 0},     {-1, 0, 0},      {1000, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    const RECT r = PlaceCaptionInArea(1024, 768, measured, c.position);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.right, c.left + 200);
    EXPECT_EQ(r.bottom, c.top + 16);
  }
}

// The two rectangles must start at the same pixel though they get there differently: (1024 - 201)
// / 2 truncates to 411, and so does 412 - 1. The bounds then end one pixel beyond the box, 613
// against 612.
TEST(PlaceCaptionInArea, DrawnBoxAndBoundsOfTheCentredExample) {
  // DrawCaption places the extent widened by one pixel...
  const RECT drawn = PlaceCaptionInArea(1024, 768, RECT{0, 0, 201, 17}, 4);
  EXPECT_EQ(drawn.left, 411);
  EXPECT_EQ(drawn.top, 375);
  EXPECT_EQ(drawn.right, 612);
  EXPECT_EQ(drawn.bottom, 392);
  // ...CaptionBounds the plain one, grown by one on every side, still covering it.
  const RECT plain = PlaceCaptionInArea(1024, 768, RECT{0, 0, 200, 16}, 4);
  EXPECT_EQ(plain.left - 1, 411);
  EXPECT_EQ(plain.top - 1, 375);
  EXPECT_EQ(plain.right + 1, 613);
  EXPECT_EQ(plain.bottom + 1, 393);
}

// The extent is not clamped to the area: it keeps its full width and overhangs both sides.
TEST(PlaceCaptionInArea, TextWiderThanTheScreenStartsLeftOfIt) {
  const RECT r = PlaceCaptionInArea(1024, 768, RECT{0, 0, 1201, 16}, 1);
  EXPECT_EQ(r.left, -88);  // (1024 - 1201) / 2 truncates toward zero
}

// strncpy pads the rest of faceName with zeros; a name that fills the whole array would get no
// NUL.
CaptionStyle Style(const char* face, int bold, int italic) {
  CaptionStyle s{};
  std::strncpy(s.faceName, face, sizeof s.faceName);
  s.height = -13;
  s.bold = bold;
  s.italic = italic;
  return s;
}

// Any non-zero bold or italic counts as set, so 5 becomes FW_BOLD and -3 becomes 1 instead of
// being copied through.
TEST(CaptionLogFont, WeightItalicAndFixedFields) {
  const struct {
    int bold, italic;
    LONG weight;
    BYTE italicByte;
  } cases[] = {{0, 0, FW_NORMAL, 0}, {1, 0, FW_BOLD, 0}, {5, -3, FW_BOLD, 1}, {0, 2, FW_NORMAL, 1}};
  for (const auto& c : cases) {
    const LOGFONTA f = CaptionLogFont(Style("Courier", c.bold, c.italic));
    EXPECT_EQ(f.lfHeight, -13);
    EXPECT_EQ(f.lfWeight, c.weight);
    EXPECT_EQ(f.lfItalic, c.italicByte);
    EXPECT_EQ(f.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(f.lfQuality, PROOF_QUALITY);
    EXPECT_EQ(f.lfWidth, 0);
    EXPECT_EQ(f.lfUnderline, 0);
    EXPECT_EQ(f.lfPitchAndFamily, DEFAULT_PITCH);
    EXPECT_STREQ(f.lfFaceName, "Courier");
  }
}

TEST(CaptionLogFont, LongFaceNameIsCutToFit) {
  CaptionStyle s{};
  std::memset(s.faceName, 'A', sizeof s.faceName);  // 64 characters and no NUL at all
  const LOGFONTA f = CaptionLogFont(s);
  EXPECT_EQ(std::strlen(f.lfFaceName), size_t(LF_FACESIZE - 1));
  // The longest name that still fits whole beside its NUL.
  const LOGFONTA exact = CaptionLogFont(Style("0123456789012345678901234567890", 0, 0));  // 31
  EXPECT_STREQ(exact.lfFaceName, "0123456789012345678901234567890");
}

}  // namespace
