// Reading where an MP3's music begins and ends from its first frame: the
// encoder delay and padding of a LAME extension, behind each layout of the
// Info/Xing tag before it, in MPEG-1 and MPEG-2 frames, with and without a
// CRC. Anything short of a whole, well-formed tag gives no trimming: every
// cut of a good frame, and every single-bit change of one, is read without
// reading past it.
#include <gtest/gtest.h>

#include <string>

#include "media/mp3_gapless.h"
#include "tests/platform-media/info_frame.h"

namespace {

using vorlix::Mp3Music;
using vorlix::Mp3MusicFromTag;

Mp3Music Read(const std::vector<uint8_t>& bytes) {
  // A copy of exactly this size, so that a read past it is caught.
  std::vector<uint8_t> exact(bytes);
  return Mp3MusicFromTag(exact.data(), exact.size());
}

InfoFrameFields Mpeg1(uint32_t frames, int delay, int padding) {
  InfoFrameFields f;
  f.frames = frames;
  f.delay = delay;
  f.padding = padding;
  return f;
}

TEST(Mp3GaplessTest, TheMusicLiesBetweenTheDelayAndThePaddingWhereTheTagSaysSo) {
  InfoFrameFields xing = Mpeg1(10, 576, 1000);
  xing.name = "Xing";
  xing.flags = 1 | 2 | 4 | 8;
  InfoFrameFields stereo = Mpeg1(10, 576, 1000);
  stereo.header[3] = 0x44;  // joint stereo: 32 bytes of side information
  stereo.sideInfo = 32;
  InfoFrameFields crc = Mpeg1(10, 576, 1000);
  crc.header[1] = 0xFA;
  InfoFrameFields mpeg2 = Mpeg1(20, 576, 1000);  // 22.05 kHz, 576 samples a frame
  mpeg2.header[1] = 0xF3;
  mpeg2.header[2] = 0xC0;
  mpeg2.sideInfo = 9;
  struct Case {
    const char* what;
    InfoFrameFields fields;
    int32_t rate;
    int64_t first, end;
  } cases[] = {
      // 10 frames of 1152 samples; the decoder's own 529 samples come first
      // and are taken off the padding.
      {"Info", Mpeg1(10, 576, 1000), 44100, 1105, 11520 - 471},
      {"Xing with every field", xing, 44100, 1105, 11520 - 471},
      {"stereo", stereo, 44100, 1105, 11520 - 471},
      {"with a CRC", crc, 44100, 1105, 11520 - 471},
      {"MPEG-2", mpeg2, 22050, 1105, 11520 - 471},
      {"padding within the decoder's delay", Mpeg1(10, 576, 100), 44100, 1105, 11520},
      {"largest delay and padding", Mpeg1(10, 4095, 4095), 44100, 4624, 11520 - 3566},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Mp3Music music = Read(InfoFrame(c.fields));
    ASSERT_TRUE(music.found);
    EXPECT_EQ(music.sampleRate, c.rate);
    EXPECT_EQ(music.firstSample, c.first);
    EXPECT_EQ(music.endSample, c.end);
  }
}

TEST(Mp3GaplessTest, AFrameWithoutAWholeTagGivesNoTrimming) {
  InfoFrameFields noCount = Mpeg1(10, 576, 0);
  noCount.flags = 4;
  InfoFrameFields noLame = Mpeg1(10, 576, 0);
  noLame.lame = false;
  InfoFrameFields otherName = Mpeg1(10, 576, 0);
  otherName.name = "VBRI";
  InfoFrameFields layer2 = Mpeg1(10, 576, 0);
  layer2.header[1] = 0xFD;
  InfoFrameFields freeFormat = Mpeg1(10, 576, 0);
  freeFormat.header[2] = 0x00;
  InfoFrameFields badRate = Mpeg1(10, 576, 0);
  badRate.header[2] = 0x9C;
  // 32 kbit/s: a 104-byte frame, too short for the seek table and the
  // extension it claims (the rest would be read from the next frame).
  InfoFrameFields cutShort = Mpeg1(10, 576, 0);
  cutShort.header[2] = 0x10;
  cutShort.flags = 1 | 4;
  cutShort.length = 417;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"no frame count", InfoFrame(noCount)},
      {"no LAME extension", InfoFrame(noLame)},
      {"another tag", InfoFrame(otherName)},
      {"layer II", InfoFrame(layer2)},
      {"free format", InfoFrame(freeFormat)},
      {"reserved sample rate", InfoFrame(badRate)},
      {"no frames", InfoFrame(Mpeg1(0, 576, 0))},
      {"padding past the music", InfoFrame(Mpeg1(1, 576, 4095))},
      {"a tag longer than its frame", InfoFrame(cutShort)},
      {"no frame", std::vector<uint8_t>(417, 0x55)},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Read(c.bytes).found);
  }

  const std::vector<uint8_t> good = InfoFrame(Mpeg1(10, 576, 1000));
  // The tag ends with the extension's 24th byte: 4 + 17 + 12 + 24.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    const Mp3Music music = Read(std::vector<uint8_t>(good.begin(), good.begin() + cut));
    EXPECT_EQ(music.found, cut >= 57) << cut;
  }
  for (size_t bit = 0; bit < 8 * 64; ++bit) {
    std::vector<uint8_t> changed = good;
    changed[bit / 8] ^= uint8_t(1 << (bit % 8));
    const Mp3Music music = Read(changed);
    if (music.found) {
      EXPECT_GT(music.sampleRate, 0) << bit;
      EXPECT_LT(music.firstSample, music.endSample) << bit;
    }
  }
}

TEST(Mp3GaplessTest, AnId3TagIsMeasuredFromItsHeader) {
  struct Case {
    const char* what;
    std::vector<uint8_t> head;
    size_t length;
  } cases[] = {
      {"syncsafe size", {'I', 'D', '3', 4, 0, 0x00, 0, 0, 2, 1}, 10 + 257},
      {"with a footer", {'I', 'D', '3', 4, 0, 0x10, 0, 0, 2, 1}, 20 + 257},
      {"largest", {'I', 'D', '3', 3, 0, 0x00, 0x7F, 0x7F, 0x7F, 0x7F}, 10 + 0x0FFFFFFF},
      {"size byte with its high bit", {'I', 'D', '3', 4, 0, 0, 0, 0, 0x80, 1}, 0},
      {"bad version", {'I', 'D', '3', 0xFF, 0, 0, 0, 0, 2, 1}, 0},
      {"cut short", {'I', 'D', '3', 4, 0, 0, 0, 0, 2}, 0},
      {"no tag", {0xFF, 0xFB, 0x90, 0xC4, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> exact(c.head);
    EXPECT_EQ(vorlix::Id3v2Length(exact.data(), exact.size()), c.length);
  }
}

}  // namespace
