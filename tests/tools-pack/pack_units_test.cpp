// The tool's small pieces where a table of cases says more than a run: the
// natural name order, the setting parsers and the Windows-1252 conversion.
#include <gtest/gtest.h>

#include <algorithm>

#include "ansi_text.h"
#include "picture_list.h"
#include "show_settings.h"

namespace {

TEST(NaturalLess, OrdersDigitRunsByValue) {
  std::vector<std::string> names = {"img10.jpg", "img2.jpg", "img02.jpg", "img1.jpg", "a.jpg", "img1b.jpg",
                                    "IMG3.jpg",  "img100.jpg", "img9.jpg"};
  std::sort(names.begin(), names.end(), NaturalLess);
  EXPECT_EQ(names, (std::vector<std::string>{"IMG3.jpg", "a.jpg", "img1.jpg", "img1b.jpg", "img02.jpg", "img2.jpg",
                                             "img9.jpg", "img10.jpg", "img100.jpg"}));
}

TEST(ShowSettings, ParsersTakeWholeValuesOnly) {
  COLORREF colour = 0;
  EXPECT_TRUE(ParseColour("#0A0B0C", &colour));
  EXPECT_EQ(colour, 0x000C0B0Au);
  for (const char* bad : {"#0A0B0", "0A0B0C", "#GG0000", "", "#0A0B0C0"}) EXPECT_FALSE(ParseColour(bad, &colour)) << bad;
  uint32_t mask = 0;
  EXPECT_TRUE(ParseEffects("fade,cross-out,box-in", &mask));
  EXPECT_EQ(mask, 0x900001u);
  EXPECT_TRUE(ParseEffects("all", &mask));
  EXPECT_EQ(mask, 0xFFFFFFu);
  EXPECT_TRUE(ParseEffects("none", &mask));
  EXPECT_EQ(mask, 0u);
  EXPECT_FALSE(ParseEffects("fade,", &mask));
  int32_t mode = -1, w = 0, h = 0;
  EXPECT_TRUE(ParseWindow("320\xC3\x97" "200", &mode, &w, &h));
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(w * 1000 + h, 320200);
  EXPECT_FALSE(ParseWindow("320x", &mode, &w, &h));
  EXPECT_EQ(FormatBits(0x107F, SHOW_FLAG_NAMES, SHOW_FLAG_NAME_COUNT),
            "auto-advance,loop,full-screen,frame-mode,fit-enlarge,center-window,popup,transitions");
  EXPECT_EQ(FormatBits(0x80000001, EFFECT_NAMES, EFFECT_NAME_COUNT), "fade,0x80000000");
}

TEST(AnsiText, ConvertsBothWaysAndMarksWhatDoesNotFit) {
  struct Case {
    std::string utf8;
    std::string ansi;
    bool exact;
  } cases[] = {
      {"plain", "plain", true},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80", true},
      {"snow\xE2\x98\x83man", "snow?man", false},
      {"bad\xFFutf8", "bad?utf8", false},
      {"cut\xE2\x82", "cut?", false},
  };
  for (const Case& c : cases) {
    std::string ansi;
    EXPECT_EQ(Utf8ToAnsi(c.utf8, &ansi), c.exact) << c.utf8;
    EXPECT_EQ(ansi, c.ansi) << c.utf8;
  }
  std::string back;
  EXPECT_TRUE(AnsiToUtf8("caf\xE9 \x80", &back));
  EXPECT_EQ(back, "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_FALSE(AnsiToUtf8("x\x81y", &back));
  EXPECT_EQ(back, "x?y");
}

}  // namespace
