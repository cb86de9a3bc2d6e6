// The extension block: the writer's bytes equal an independent build of the
// layout (with a checksum computed here bit by bit), writing then reading
// gives back every value with the records still where their offsets say, and
// a block that is damaged in any way is ignored as a whole while the rest of
// the show reads as it would without it. Blocks written by later versions of
// the format (records and fields this reader does not know) still read.
#include <gtest/gtest.h>

#include <cstring>

#include "payload_extension.h"
#include "payload_fixture.h"
#include "payload_reader.h"
#include "payload_writer.h"

namespace {

// CRC-32 bit by bit, from its definition, independent of the table code.
uint32_t Crc32(const uint8_t* bytes, size_t size) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    c ^= bytes[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// A whole block: magic, version, body size, body and its checksum.
Bytes Block(const Bytes& body, uint32_t version = 1) {
  PayloadBuilder b;
  b.Raw(std::string("VORLIX-EXT"));
  b.U32(version);
  b.U32(static_cast<uint32_t>(body.size()));
  b.Raw(body);
  b.U32(Crc32(b.bytes.data() + 10, b.bytes.size() - 10));
  return b.bytes;
}

Bytes Record(uint32_t tag, const Bytes& data) {
  PayloadBuilder b;
  b.U32(tag);
  b.U32(static_cast<uint32_t>(data.size()));
  b.Raw(data);
  return b.bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// PICTURES: count, stride, then the pictures as (seconds, effect, motion) cut or padded to the stride.
Bytes Pictures(std::vector<PictureExtra> pictures, uint32_t stride = 12, uint32_t count = ~0u) {
  PayloadBuilder b;
  b.U32(count == ~0u ? static_cast<uint32_t>(pictures.size()) : count);
  b.U32(stride);
  for (const PictureExtra& p : pictures) {
    PayloadBuilder one;
    one.F32(p.seconds);
    one.U32(p.effect);
    one.U32(p.motion);
    one.bytes.resize(stride, 0xEE);
    b.Raw(one.bytes);
  }
  return b.bytes;
}

Bytes ShowValues(std::vector<std::pair<uint32_t, uint32_t>> pairs) {
  PayloadBuilder b;
  for (auto [key, value] : pairs) {
    b.U32(key);
    b.U32(value);
  }
  return b.bytes;
}

const Bytes JPEG_A{0xFF, 0xD8, 0xAA, 0xFF, 0xD9}, JPEG_B{0xFF, 0xD8, 0xBB, 0xFF, 0xD9};

// A payload of two pictures with `block` between the table and the records.
Bytes ShowWithBlock(const Bytes& block) {
  SlideShow s{};
  s.delay = 5;
  s.gamma = 1;
  PayloadBuilder p;
  p.Header(s, SHOW_AUTO_ADVANCE);
  p.U32(2);
  uint32_t first = static_cast<uint32_t>(p.bytes.size() + 2 * 264 + block.size());
  p.Text("a.jpg", 260);
  p.U32(first);
  p.Text("b.jpg", 260);
  p.U32(first + 4 + 2 + static_cast<uint32_t>(JPEG_A.size()));
  p.Raw(block);
  p.U32(2);
  p.Text("a", 2);
  p.Raw(JPEG_A);
  p.U32(2);
  p.Text("b", 2);
  p.Raw(JPEG_B);
  return p.bytes;
}

struct ReadBack {
  SlideShow show{};
  PayloadLayout layout{};
  int result = -1;
  explicit ReadBack(const Bytes& bytes) {
    FILE* file = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), file);
    result = PayloadRead(&show, file, 0, nullptr, nullptr, &layout);
  }
  ~ReadBack() {
    PayloadRelease(&show);
    if (show.file != nullptr) fclose(show.file);
  }
  // Each record's caption and the first bytes of its JPEG, as the player reads them.
  std::string Records() {
    std::string out;
    for (int32_t i = 0; i < show.entryCount; ++i) {
      if (PayloadReadRecord(&show, &show.entries[i]) != PAYLOAD_OK) return out + "bad";
      uint8_t head[3] = {};
      if (fread(head, 1, 3, show.file) != 3) return out + "short";
      char hex[8];
      snprintf(hex, sizeof hex, "%02X%02X%02X", head[0], head[1], head[2]);
      out += std::string(show.captionText) + ":" + hex + " ";
    }
    return out;
  }
};

TEST(ExtensionCrc32, IsTheChecksumOfZlibAndPng) {
  const char* check = "123456789";
  EXPECT_EQ(ExtensionCrc32(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
  EXPECT_EQ(ExtensionCrc32(nullptr, 0), 0u);
}

TEST(PayloadExtension, WriterPutsTheBlockBetweenTableAndRecordsByteForByte) {
  PictureExtra extras[2] = {{2.5f, 0x000008, MOTION_ZOOM_IN}, {0, 0, MOTION_PAN_DOWN}};
  SlideShow s{};
  s.delay = 5;
  s.gamma = 1;
  s.flags = SHOW_AUTO_ADVANCE;
  s.extension = {EXTENSION_LOOP_MUSIC, extras, 2, 0};
  PayloadPicture pictures[2] = {{"a.jpg", "a", {JPEG_A.data(), nullptr, JPEG_A.size()}},
                                {"b.jpg", "b", {JPEG_B.data(), nullptr, JPEG_B.size()}}};
  FILE* file = tmpfile();
  ASSERT_EQ(PayloadWrite(file, &s, nullptr, pictures, 2, nullptr, nullptr), PAYLOAD_OK);
  Bytes written(static_cast<size_t>(ftello(file)));
  rewind(file);
  ASSERT_EQ(fread(written.data(), 1, written.size(), file), written.size());
  fclose(file);
  Bytes block = Block(Join({Record(1, ShowValues({{1, EXTENSION_LOOP_MUSIC}})),
                            Record(2, Pictures({extras[0], extras[1]}))}));
  EXPECT_EQ(written, ShowWithBlock(block));

  ReadBack r(written);
  ASSERT_EQ(r.result, PAYLOAD_OK);
  EXPECT_EQ(r.layout.extension.result, EXTENSION_READ);
  EXPECT_EQ(r.layout.extension.offset, 134 + 4 + 2 * 264);
  EXPECT_EQ(r.layout.extension.size, static_cast<int64_t>(block.size()));
  EXPECT_EQ(r.show.extension.flags, EXTENSION_LOOP_MUSIC);
  ASSERT_EQ(r.show.extension.pictureCount, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(r.show.extension.pictures[i].seconds, extras[i].seconds);
    EXPECT_EQ(r.show.extension.pictures[i].effect, extras[i].effect);
    EXPECT_EQ(r.show.extension.pictures[i].motion, extras[i].motion);
  }
  EXPECT_EQ(r.Records(), "a:FFD8AA b:FFD8BB ");
}

TEST(PayloadExtension, AnEmptyExtensionWritesNoBlock) {
  PictureExtra still[1] = {{0, 0, MOTION_NONE}};
  SlideShow s{};
  s.extension = {0, still, 1, 0};
  EXPECT_TRUE(ExtensionEncode(&s.extension).empty());
  ReadBack r(ShowWithBlock({}));
  EXPECT_EQ(r.layout.extension.offset, -1);
  EXPECT_EQ(r.layout.extension.result, EXTENSION_ABSENT);
  EXPECT_EQ(r.show.extension.pictures, nullptr);
  EXPECT_EQ(r.Records(), "a:FFD8AA b:FFD8BB ");
}

// Blocks a later writer could make, and what this reader takes from them.
TEST(PayloadExtension, ReadsWhatItKnowsOfLaterBlocks) {
  struct Case {
    const char* what;
    Bytes body;
    uint32_t flags;
    std::vector<PictureExtra> expected;
  } cases[] = {
      {"unknown record skipped", Join({Record(99, Bytes(7, 1)), Record(2, Pictures({{1, 2, 3}}))}), 0, {{1, 2, 3}}},
      {"unknown show key ignored", Record(1, ShowValues({{77, 5}, {1, 3}})), 3, {}},
      {"longer stride: later fields skipped", Record(2, Pictures({{4, 8, 1}, {5, 16, 2}}, 20)), 0,
       {{4, 8, 1}, {5, 16, 2}}},
      {"shorter stride: missing fields are 0", Record(2, Pictures({{4, 8, 1}}, 4)), 0, {{4, 0, 0}}},
      {"more pictures than entries", Record(2, Pictures({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}})), 0,
       {{1, 0, 0}, {2, 0, 0}}},
      {"empty body", {}, 0, {}},
  };
  for (const Case& c : cases) {
    ReadBack r(ShowWithBlock(Block(c.body)));
    ASSERT_EQ(r.result, PAYLOAD_OK) << c.what;
    EXPECT_EQ(r.layout.extension.result, EXTENSION_READ) << c.what;
    EXPECT_EQ(r.show.extension.flags, c.flags) << c.what;
    ASSERT_EQ(r.show.extension.pictureCount, static_cast<int32_t>(c.expected.size())) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(r.show.extension.pictures[i].seconds, c.expected[i].seconds) << c.what;
      EXPECT_EQ(r.show.extension.pictures[i].effect, c.expected[i].effect) << c.what;
      EXPECT_EQ(r.show.extension.pictures[i].motion, c.expected[i].motion) << c.what;
    }
    EXPECT_EQ(r.Records(), "a:FFD8AA b:FFD8BB ") << c.what;
  }
}

Bytes WithByte(Bytes bytes, size_t at, uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

// Every kind of damage leaves the show exactly as it reads without a block.
TEST(PayloadExtension, IgnoresADamagedBlockAsAWhole) {
  const Bytes good = Block(Join({Record(1, ShowValues({{1, 1}})), Record(2, Pictures({{3, 1, 1}, {4, 2, 2}}))}));
  Bytes tooLong = good;
  PayloadBuilder size;
  size.U32(0xFFFFFFF0u);
  std::copy(size.bytes.begin(), size.bytes.end(), tooLong.begin() + 14);
  struct Case {
    const char* what;
    Bytes block;
    int result;
  } cases[] = {
      {"a body byte changed", WithByte(good, 30, good[30] ^ 0x10), EXTENSION_BAD_CHECKSUM},
      {"the checksum changed", WithByte(good, good.size() - 1, good.back() ^ 1), EXTENSION_BAD_CHECKSUM},
      {"size past the first record", tooLong, EXTENSION_BAD_SIZE},
      {"cut short before the records", Bytes(good.begin(), good.end() - 6), EXTENSION_BAD_SIZE},
      {"a later version", Block(Record(2, Pictures({{3, 1, 1}})), 2), EXTENSION_BAD_VERSION},
      {"record longer than the body", Block(Join({Record(2, Pictures({{3, 1, 1}})), Bytes{1, 0, 0, 0, 9, 0, 0, 0}})),
       EXTENSION_BAD_RECORD},
      {"half a record head", Block(Join({Record(1, ShowValues({{1, 1}})), Bytes{1, 0, 0}})), EXTENSION_BAD_RECORD},
      {"show values not in pairs", Block(Record(1, Bytes(12, 0))), EXTENSION_BAD_RECORD},
      {"stride 0", Block(Record(2, Pictures({}, 0, 5))), EXTENSION_BAD_RECORD},
      {"count past the record", Block(Record(2, Pictures({{3, 1, 1}}, 12, 1000000))), EXTENSION_BAD_RECORD},
  };
  for (const Case& c : cases) {
    ReadBack r(ShowWithBlock(c.block));
    ASSERT_EQ(r.result, PAYLOAD_OK) << c.what;
    EXPECT_EQ(r.layout.extension.offset, 134 + 4 + 2 * 264) << c.what;
    EXPECT_EQ(r.layout.extension.result, c.result) << c.what;
    EXPECT_EQ(r.show.extension.flags, 0u) << c.what;
    EXPECT_EQ(r.show.extension.pictureCount, 0) << c.what;
    EXPECT_EQ(r.show.extension.pictures, nullptr) << c.what;
    EXPECT_EQ(r.show.entryCount, 2) << c.what;
    EXPECT_EQ(r.Records(), "a:FFD8AA b:FFD8BB ") << c.what;
  }
}

// Bytes between the table and the first record that are no block, and a
// block with no room before the first record, are not read as one.
TEST(PayloadExtension, LooksOnlyBetweenTheTableAndTheFirstRecord) {
  ReadBack junk(ShowWithBlock(Bytes(40, 'x')));
  EXPECT_EQ(junk.layout.extension.offset, -1);
  EXPECT_EQ(junk.Records(), "a:FFD8AA b:FFD8BB ");

  // The first record moved to the table's end: the block behind it now
  // lies inside a record and must not count.
  Bytes block = Block(Record(1, ShowValues({{1, 1}})));
  Bytes show = ShowWithBlock(block);
  const size_t tableEnd = 134 + 4 + 2 * 264;
  Bytes moved = Join({Bytes(show.begin(), show.begin() + tableEnd), block,
                      Bytes(show.begin() + tableEnd + block.size(), show.end())});
  for (int shift = 0; shift < 32; shift += 8) moved[134 + 4 + 260 + shift / 8] = uint8_t(tableEnd >> shift);
  ReadBack r(moved);
  ASSERT_EQ(r.result, PAYLOAD_OK);
  EXPECT_EQ(r.layout.extension.result, EXTENSION_ABSENT);
  EXPECT_EQ(r.show.extension.flags, 0u);
}

}  // namespace
