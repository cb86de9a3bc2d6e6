// The writer is the reader's exact inverse: its bytes equal an independent
// byte-for-byte build of the layout, and writing then reading gives back every
// field, every flag, the music and the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "payload_fixture.h"
#include "payload_reader.h"
#include "payload_writer.h"

namespace {

// The bytes include the prefix, and they are kept after a refusal too, so a test can see how much
// was written.
struct Written {
  Bytes bytes;
  int result;
};

// Writes the prefix first, as the player precedes a real payload, so the stored offsets must count
// it.
Written Write(const SlideShow& s, const PayloadMusic* music, const std::vector<PayloadPicture>& pictures,
              const std::string& prefix = "player") {
  FILE* file = tmpfile();
  fwrite(prefix.data(), 1, prefix.size(), file);
  Written w;
  w.result = PayloadWrite(file, &s, music, pictures.data(), static_cast<int32_t>(pictures.size()), nullptr, nullptr);
  fflush(file);
  // The position after the write serves as the file's size, which holds because the writer stops
  // at the end of what it wrote.
  w.bytes.resize(static_cast<size_t>(ftello(file)));
  // A stream open for both needs a flush or a reposition between writing and reading.
  rewind(file);
  size_t got = fread(w.bytes.data(), 1, w.bytes.size(), file);
  w.bytes.resize(got);
  fclose(file);
  return w;
}

// The source only points at the JPEG's bytes, so `jpeg` has to outlive the write. The name must
// fit its field together with its NUL.
PayloadPicture Picture(const char* name, const char* caption, const Bytes& jpeg) {
  PayloadPicture p{};
  strcpy(p.name, name);
  p.caption = caption;
  p.jpeg = PayloadSource{jpeg.data(), nullptr, jpeg.size()};
  return p;
}

TEST(PayloadWrite, MatchesTheLayoutByteForByte) {
  Bytes a{0xFF, 0xD8, 0xAA, 0xFF, 0xD9}, b{0xFF, 0xD8, 0xBB};
  Bytes song{'m', 'u', 's'};
  PayloadMusic music{};
  strcpy(music.name, "tune.mp3");
  music.data = PayloadSource{song.data(), nullptr, song.size()};
  SlideShow s = DistinctSettings(0x107F);
  Written w = Write(s, &music, {Picture("C:\\pics\\a.jpg", "C:\\pics\\a", a), Picture("b.jpg", "", b)});
  ASSERT_EQ(w.result, PAYLOAD_OK);

  PayloadBuilder expected;
  expected.Raw(std::string("player"));
  // The settings go in without SHOW_MUSIC; the writer adds the bit because it was given music. The
  // full-screen bit is stored as it came, since it is the reader that derives it from the window
  // mode.
  expected.Header(s, 0x107F | SHOW_MUSIC);
  expected.Text("tune.mp3", 128);
  expected.U32(3);
  expected.Raw(song);
  expected.U32(2);
  // The table starts at 279, the six prefix bytes included, and its two entries take 528 bytes, so
  // the first record is at 807 and the second at 807 + 4 + 10 + 5 = 826.
  uint32_t first = static_cast<uint32_t>(expected.bytes.size() + 2 * 264);
  expected.Text("C:\\pics\\a.jpg", 260);
  expected.U32(first);
  expected.Text("b.jpg", 260);
  expected.U32(first + 4 + 10 + 5);
  expected.U32(10);
  expected.Text("C:\\pics\\a", 10);
  expected.Raw(a);
  // An empty caption is still stored with its NUL, so its length is 1 and not 0.
  expected.U32(1);
  expected.Raw(Bytes{0});
  expected.Raw(b);
  // This has to stop the test on a difference, because mismatch below reads as many expected bytes
  // as were written.
  ASSERT_EQ(w.bytes.size(), expected.bytes.size());
  auto diff = std::mismatch(w.bytes.begin(), w.bytes.end(), expected.bytes.begin());
  EXPECT_EQ(diff.first, w.bytes.end()) << "first difference at " << diff.first - w.bytes.begin();
}

// Each of the 32 flag bits is stored alone, once with music and once without, so a bit that is
// lost or disturbs another one can be named.
TEST(PayloadWrite, RoundTripsEveryFlagWithAndWithoutMusic) {
  Bytes jpeg{0xFF, 0xD8, 0x01, 0x02};
  Bytes song(4096, 0x5A);
  PayloadMusic music{};
  strcpy(music.name, "music.wav");
  music.data = PayloadSource{song.data(), nullptr, song.size()};
  for (int bit = 0; bit < 32; ++bit) {
    for (const PayloadMusic* withMusic : std::initializer_list<const PayloadMusic*>{nullptr, &music}) {
      SlideShow s = DistinctSettings(1u << bit);
      Written w = Write(s, withMusic, {Picture("one", "caption one", jpeg)});
      ASSERT_EQ(w.result, PAYLOAD_OK);
      FILE* file = tmpfile();
      fwrite(w.bytes.data(), 1, w.bytes.size(), file);
      SlideShow r{};
      PayloadLayout layout;
      // No music callback is given, yet the reader must still step over the music block to reach
      // the table.
      ASSERT_EQ(PayloadRead(&r, file, 0, nullptr, nullptr, &layout), PAYLOAD_OK);
      uint32_t expected = (1u << bit) | SHOW_CENTER_WINDOW | SHOW_POPUP;
      // The window mode is a framed one, so a stored full-screen bit is dropped. The music bit
      // follows the music argument alone: setting it in the settings without music has no effect.
      expected &= ~static_cast<uint32_t>(SHOW_FULL_SCREEN | SHOW_MUSIC);
      if (withMusic) expected |= SHOW_MUSIC;
      EXPECT_EQ(r.flags, expected) << "bit " << bit;
      EXPECT_EQ(layout.musicOffset >= 0, withMusic != nullptr);
      EXPECT_EQ(r.delay, s.delay);
      EXPECT_EQ(r.gamma, s.gamma);
      // Compares the bytes after the face name's NUL as well, so the reader must bring the whole
      // field back.
      EXPECT_EQ(memcmp(&r.captionStyle, &s.captionStyle, sizeof s.captionStyle), 0);
      EXPECT_EQ(r.windowMode, s.windowMode);
      EXPECT_EQ(r.windowWidth, s.windowWidth);
      EXPECT_EQ(r.windowHeight, s.windowHeight);
      EXPECT_EQ(r.effectMask, s.effectMask);
      EXPECT_EQ(r.backgroundColour, s.backgroundColour);
      ASSERT_EQ(r.entryCount, 1);
      ASSERT_EQ(PayloadReadRecord(&r, &r.entries[0]), PAYLOAD_OK);
      EXPECT_STREQ(r.captionText, "caption one");
      uint8_t stream[4];
      // The record read leaves the file at the JPEG, so the stream continues from there without a
      // seek.
      ASSERT_EQ(fread(stream, 1, 4, file), 4u);
      EXPECT_EQ(Bytes(stream, stream + 4), jpeg);
      PayloadRelease(&r);
      fclose(file);
    }
  }
}

TEST(PayloadWrite, StreamsFileSourcesAndRefusesOnesThatShrank) {
  ScratchDir dir;
  Bytes big(3 << 20);
  // The shifted part changes every 2048 bytes, so neighbouring blocks differ and a block written
  // twice or out of place shows.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i ^ (i >> 11));
  WriteBytes(dir / "big.jpg", big);
  PayloadPicture p = Picture("big", "big", big);
  std::string path = dir / "big.jpg";
  // With no data pointer the bytes come from the path, and the size is the caller's promise.
  // `path` must live until Write returns.
  p.jpeg = PayloadSource{nullptr, path.c_str(), big.size()};
  Written w = Write(DistinctSettings(0), nullptr, {p});
  ASSERT_EQ(w.result, PAYLOAD_OK);
  // The only picture's JPEG is the last thing in the file, so its bytes are compared from the end.
  EXPECT_TRUE(std::equal(big.begin(), big.end(), w.bytes.end() - static_cast<long>(big.size())));

  // Promising one byte more than the file holds stands for a file that shrank after it was
  // measured.
  p.jpeg.size = big.size() + 1;
  EXPECT_EQ(Write(DistinctSettings(0), nullptr, {p}).result, PAYLOAD_BAD_SOURCE);
  std::string missing = dir / "missing.jpg";
  p.jpeg.path = missing.c_str();
  EXPECT_EQ(Write(DistinctSettings(0), nullptr, {p}).result, PAYLOAD_BAD_SOURCE);
}

TEST(PayloadWrite, AShowBeyondThirtyTwoBitOffsetsIsRefusedBeforeWriting) {
  PayloadPicture huge{};
  strcpy(huge.name, "huge");
  huge.caption = "";
  // The second record would begin beyond 5000000000, while an offset field ends at 4294967295. The
  // path names no file, so getting PAYLOAD_TOO_LARGE rather than PAYLOAD_BAD_SOURCE shows that the
  // sizes are checked before a source is opened.
  huge.jpeg = PayloadSource{nullptr, "/nonexistent", 5000000000ull};
  std::vector<PayloadPicture> pictures{huge, huge};
  Written w = Write(DistinctSettings(0), nullptr, pictures);
  EXPECT_EQ(w.result, PAYLOAD_TOO_LARGE);
  EXPECT_EQ(w.bytes.size(), 6u);  // the player prefix only
}

}  // namespace
