// The tool's small pieces where a table of cases says more than a run: the
// natural name order, the setting parsers and the Windows-1252 conversion.
#include <gtest/gtest.h>

#include <algorithm>

#include "ansi_text.h"
#include "caption_template.h"
#include "payload_fixture.h"
#include "picture_meta.h"
#include "picture_list.h"
#include "show_settings.h"

namespace {

// Digit runs compare by value, so img9 precedes img10, while other characters compare by code:
// "IMG3" sorts before "a", and "img1." before "img1b". img02 and img2 have equal value, and
// std::sort is not stable, so NaturalLess must break that tie itself, the longer run first.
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
  // A COLORREF keeps red in its lowest byte: #0A0B0C has red 0x0A, green 0x0B and blue 0x0C, which
  // gives 0x0C0B0A.
  EXPECT_EQ(colour, 0x000C0B0Au);
  // One digit short, no leading #, letters that are not hex, empty, and one digit too many.
  for (const char* bad : {"#0A0B0", "0A0B0C", "#GG0000", "", "#0A0B0C0"}) EXPECT_FALSE(ParseColour(bad, &colour)) << bad;
  uint32_t mask = 0;
  EXPECT_TRUE(ParseEffects("fade,cross-out,box-in", &mask));
  // Fade is bit 0, and the other two names set bits 20 and 23: 0x000001 + 0x100000 + 0x800000.
  EXPECT_EQ(mask, 0x900001u);
  EXPECT_TRUE(ParseEffects("all", &mask));
  EXPECT_EQ(mask, 0xFFFFFFu);
  EXPECT_TRUE(ParseEffects("none", &mask));
  EXPECT_EQ(mask, 0u);
  // The trailing comma leaves an empty last name, which is refused rather than skipped.
  EXPECT_FALSE(ParseEffects("fade,", &mask));
  int32_t mode = -1, w = 0, h = 0;
  // The separator is the multiplication sign in UTF-8. The literal is split because a hex escape
  // takes every hex digit that follows, so "\x97200" would be read as one escape.
  EXPECT_TRUE(ParseWindow("320\xC3\x97" "200", &mode, &w, &h));
  EXPECT_EQ(mode, 2);
  // Checks both sizes at once: 320 * 1000 + 200.
  EXPECT_EQ(w * 1000 + h, 320200);
  EXPECT_FALSE(ParseWindow("320x", &mode, &w, &h));
  // 0x107F sets bits 0 to 6 and bit 12, eight bits for eight names.
  EXPECT_EQ(FormatBits(0x107F, SHOW_FLAG_NAMES, SHOW_FLAG_NAME_COUNT),
            "auto-advance,loop,full-screen,frame-mode,fit-enlarge,center-window,popup,transitions");
  // A set bit without a name is written as its hex value, so no flag vanishes from the text.
  EXPECT_EQ(FormatBits(0x80000001, EFFECT_NAMES, EFFECT_NAME_COUNT), "fade,0x80000000");
}

TEST(AnsiText, ConvertsBothWaysAndMarksWhatDoesNotFit) {
  struct Case {
    std::string utf8;
    std::string ansi;
    // The expected return value. A false result still fills the output, with one '?' for each
    // character that cannot be converted: the snowman's three bytes become one mark, as do the two
    // bytes of a cut sequence.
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
  // Byte 0x81 has no character in Windows-1252. The result replaces what the previous call left in
  // `back`.
  EXPECT_FALSE(AnsiToUtf8("x\x81y", &back));
  EXPECT_EQ(back, "x?y");
}

// A JPEG's own titles: EXIF ImageDescription first, then XMP's dc:title, then
// the IPTC caption; the orientation from EXIF, 1 when out of range. XMP is
// XML: the namespace counts, not its prefix, and every reference is decoded.
TEST(PictureMeta, DescriptionComesFromExifXmpOrIptc) {
  // A JPEG segment's length is big-endian and counts its own two bytes but not the marker: a body
  // of 300 bytes gives 302, written 01 2E.
  auto segment = [](char code, const std::string& body) {
    return std::string{'\xFF', code, char((body.size() + 2) >> 8), char(body.size() + 2)} + body;
  };
  // The NUL that ends the XMP signature is added as a char, since a plain literal would stop at
  // it.
  auto xmp = [](const std::string& prefix, const std::string& items) {
    return std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:" + prefix + "=\"http://purl.org/dc/elements/1.1/\"><" + prefix +
           ":title><rdf:Alt>" + items + "</rdf:Alt></" + prefix + ":title></rdf:Description></rdf:RDF></x:xmpmeta>";
  };
  std::string caption = "Harbour at dusk";
  // A two-byte length follows the three tag bytes. Its high byte is fixed at 0, so the caption
  // must stay below 256 bytes; here it is 15, making the dataset 20.
  std::string dataset = std::string("\x1C\x02\x78", 3) + char(0) + char(caption.size()) + caption;
  // Literals containing NUL bytes need their lengths given. The resource size takes four bytes, of
  // which only the last is computed, and 20 is even, so no padding byte is needed.
  std::string iptc = std::string("Photoshop 3.0") + '\0' + "8BIM" + std::string("\x04\x04\0\0", 4) +
                     std::string("\0\0\0", 3) + char(dataset.size()) + dataset;
  struct Case {
    // With both XMP and IPTC present the XMP title wins, and among several languages x-default
    // wins even when it comes second.
    std::vector<std::string> segments;
    // None of these streams carries EXIF, so 1 is expected throughout.
    int orientation;
    std::string description;
  } cases[] = {
      {{segment('\xED', iptc)}, 1, "Harbour at dusk"},
      {{segment('\xE1', xmp("dc", "<rdf:li xml:lang=\"x-default\">Fish &amp; chips</rdf:li>")), segment('\xED', iptc)},
       1,
       "Fish & chips"},
      {{segment('\xE1', xmp("d", "<rdf:li xml:lang=\"fr\">Caf&#233; &#x2014; &lt;Paris&gt;</rdf:li>"))},
       1,
       "Caf\xC3\xA9 \xE2\x80\x94 <Paris>"},
      {{segment('\xE1', xmp("dc", "<rdf:li xml:lang=\"de\">Hafen</rdf:li><rdf:li xml:lang=\"x-default\">Harbour</rdf:li>"))},
       1,
       "Harbour"},
  };
  for (const Case& c : cases) {
    // Only the start marker, the segments and the end marker: the reader must succeed without any
    // image data.
    std::string stream = "\xFF\xD8";
    for (const std::string& s : c.segments) stream += s;
    stream += "\xFF\xD9";
    const Bytes jpeg(stream.begin(), stream.end());
    PictureMeta meta;
    EXPECT_TRUE(ReadPictureMeta(jpeg.data(), jpeg.size(), &meta)) << c.description;
    EXPECT_EQ(meta.orientation, c.orientation);
    EXPECT_EQ(meta.description, c.description);
  }
}

TEST(CaptionTemplate, FieldsAndBraces) {
  CaptionFields f;
  f.path = "holiday/2021/IMG_0042.HEIC";
  f.description = "Beach";
  f.n = 3;
  f.count = 12;
  // {folder} is the last directory alone, 2021 and not holiday/2021. {date} expands to nothing
  // while hasDate is false.
  EXPECT_EQ(ExpandCaption("{n}/{count} {folder}: {stem} ({name}) {description}{date}", f),
            "3/12 2021: IMG_0042 (IMG_0042.HEIC) Beach");
  f.hasDate = true;
  // tm_year counts from 1900 and tm_mon from 0, so 121 and 5 mean June 2021.
  f.date.tm_year = 121, f.date.tm_mon = 5, f.date.tm_mday = 3, f.date.tm_hour = 14, f.date.tm_min = 5;
  EXPECT_EQ(ExpandCaption("{date} {date:%H:%M} {{literal}}", f), "2021-06-03 14:05 {literal}");
  std::string error;
  // An unclosed brace, a stray closing one, an unknown field, and a format on a field that takes
  // none.
  for (const char* bad : {"{stem", "x}{stem}", "{size}", "{name:x}"}) {
    EXPECT_FALSE(CaptionTemplateValid(bad, &error)) << bad;
  }
  EXPECT_TRUE(CaptionTemplateValid("{date:%Y} {path}", &error));
  // Text without braces is a valid template, even when it looks like a file name.
  EXPECT_TRUE(CaptionTemplateValid("a captions file.txt", &error));
}

// File names as people have them: several dots, none, a leading dot, a
// trailing dot, dots in the folder, non-ASCII letters (UTF-8 here; the show
// stores them converted later).
TEST(CaptionTemplate, StemNameAndFolderOfRealFileNames) {
  struct Case {
    const char* path;
    // The name up to its last dot, unless that dot is the name's first character: ".hidden" stays
    // whole, ".hidden.jpg" loses ".jpg".
    const char* stem;
    const char* name;
    // Empty when the path has no directory; a doubled slash does not produce an empty folder name.
    const char* folder;
  } cases[] = {
      {"trip/holiday.2024.jpg", "holiday.2024", "holiday.2024.jpg", "trip"},
      {"trip/README", "README", "README", "trip"},
      {"trip/.hidden", ".hidden", ".hidden", "trip"},
      {"trip/.hidden.jpg", ".hidden", ".hidden.jpg", "trip"},
      {"trip/odd.", "odd", "odd.", "trip"},
      {"photos.d/IMG_1", "IMG_1", "IMG_1", "photos.d"},
      {"/abs/v1.2/Caf\xC3\xA9 \xC3\xA0 Paris.jpeg", "Caf\xC3\xA9 \xC3\xA0 Paris", "Caf\xC3\xA9 \xC3\xA0 Paris.jpeg",
       "v1.2"},
      {"plain.jpg", "plain", "plain.jpg", ""},
      {"a//b.c.d", "b.c", "b.c.d", "a"},
  };
  for (const Case& c : cases) {
    CaptionFields f;
    f.path = c.path;
    EXPECT_EQ(ExpandCaption("{stem}|{name}|{folder}", f), std::string(c.stem) + "|" + c.name + "|" + c.folder)
        << c.path;
  }
}

}  // namespace
