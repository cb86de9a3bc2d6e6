// The payload reader against payloads built byte by byte: where the magic is
// found, every header field in its place (the caption block's reordering
// included), the derived flags, the music block and entry table, image
// records in any order, and bad input of every kind refused without a crash
// or a write outside the record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "payload_fixture.h"
#include "payload_reader.h"

namespace {

// Owns what a read leaves behind: the destructor releases the show and then closes its file, also
// when the test stops early at a failed ASSERT. Read() hands it out in a unique_ptr, so this
// cleanup runs once.
struct ReadBack {
  SlideShow show{};
  PayloadLayout layout{};
  int result = -1;
  ~ReadBack() {
    PayloadRelease(&show);
    if (show.file != nullptr) fclose(show.file);
  }
};

struct MusicSeen {
  int calls = 0;
  std::string name;
  Bytes bytes;
};

// Copies the name and the bytes, so a test can look at them after PayloadRead has returned. The
// call count shows a callback that was skipped or repeated.
void RecordMusic(SlideShow*, const char* name, const uint8_t* bytes, uint32_t size, void* context) {
  auto* seen = static_cast<MusicSeen*>(context);
  ++seen->calls;
  seen->name = name;
  seen->bytes.assign(bytes, bytes + size);
}

// Puts the bytes into a temporary file and reads the payload from `start`. Without a MusicSeen the
// reader gets no callback at all, which it must accept.
std::unique_ptr<ReadBack> Read(const Bytes& bytes, int64_t start = 0, MusicSeen* music = nullptr) {
  auto back = std::make_unique<ReadBack>();
  FILE* file = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), file);
  back->result = PayloadRead(&back->show, file, start, music ? RecordMusic : nullptr, music, &back->layout);
  // Set whatever the result was, so the file is closed after a refused payload too.
  back->show.file = file;
  return back;
}

// A payload of `pictures` records with captions "caption N", after `prefix` bytes.
Bytes Build(const SlideShow& s, uint32_t flags, size_t prefix, int pictures, const Bytes* music = nullptr) {
  PayloadBuilder b;
  b.bytes.assign(prefix, 'x');
  b.Header(s, flags);
  // The block depends on the pointer alone; the caller has to pass SHOW_MUSIC in `flags` to match
  // it.
  if (music != nullptr) {
    b.Text("song.ogg", 128);
    b.U32(static_cast<uint32_t>(music->size()));
    b.Raw(*music);
  }
  b.U32(static_cast<uint32_t>(pictures));
  // Offsets count from the start of the file, prefix included, and the first record follows the
  // table of 264-byte entries. With no prefix, no music and one picture that is 134 + 4 + 264 =
  // 402.
  size_t offset = b.bytes.size() + 264u * pictures;
  for (int i = 0; i < pictures; ++i) {
    b.Text("picture " + std::to_string(i), 260);
    b.U32(static_cast<uint32_t>(offset));
    // A record is the caption length, ten caption bytes and a four-byte JPEG, so the offsets are
    // 18 apart.
    offset += 4 + 10 + 4;
  }
  for (int i = 0; i < pictures; ++i) {
    b.U32(10);
    // "caption 0" has nine characters, so ten bytes hold its NUL as long as the picture number has
    // one digit.
    b.Text("caption " + std::to_string(i), 10);
    b.Raw(Bytes{0xFF, 0xD8, 0xFF, 0xD9});
  }
  return b.bytes;
}

TEST(PayloadFindMagic, FindsTheFirstMatchAtOrAfterTheStart) {
  const std::string magic = "VORLIX-SCR";
  // In the partial match, the text from offset 1 agrees for eight characters and fails at the V at
  // offset 9, where the real magic begins. A search that moved on past that V would miss it.
  struct Case {
    const char* what;
    std::string file;
    int64_t start;
    int result;
    int64_t offset;
  } cases[] = {
      {"right at the start offset", std::string(100, 'a') + magic, 100, PAYLOAD_OK, 100},
      {"later than the start", std::string(100, 'a') + "zz" + magic, 100, PAYLOAD_OK, 102},
      {"at offset 0", magic + "tail", 0, PAYLOAD_OK, 0},
      {"a partial match just before", "VVORLIX-SVORLIX-SCR", 0, PAYLOAD_OK, 9},
      {"a copy before the start is ignored", magic + "....." + magic, 1, PAYLOAD_OK, 15},
      {"no magic", std::string(500, 'V'), 0, PAYLOAD_NO_MAGIC, 0},
      {"the file ends inside the magic", std::string(20, 'a') + "VORLIX-SC", 0, PAYLOAD_NO_MAGIC, 0},
      {"shorter than the window", "VORL", 0, PAYLOAD_NO_MAGIC, 0},
      {"start past the end", magic, 50, PAYLOAD_NO_MAGIC, 0},
  };
  for (const Case& c : cases) {
    FILE* file = tmpfile();
    fwrite(c.file.data(), 1, c.file.size(), file);
    int64_t offset = -1;
    EXPECT_EQ(PayloadFindMagic(file, c.start, &offset), c.result) << c.what;
    // The offset in the table has no meaning for a magic that is not found, so it is not compared.
    if (c.result == PAYLOAD_OK) {
      EXPECT_EQ(offset, c.offset) << c.what;
    }
    fclose(file);
  }
}

TEST(PayloadRead, HeaderFieldsLandInTheirFieldsInFileOrder) {
  SlideShow s = DistinctSettings();
  // All the low 13 flag bits are stored except the music one: with that bit set the reader would
  // expect a music block, and Build adds none here.
  auto back = Read(Build(s, 0x1FFF & ~SHOW_MUSIC, 33, 1), 33);
  ASSERT_EQ(back->result, PAYLOAD_OK);
  const SlideShow& r = back->show;
  EXPECT_EQ(back->layout.magicOffset, 33);
  EXPECT_EQ(r.delay, 2.5f);
  EXPECT_EQ(r.backgroundColour, 0x00112233u);
  EXPECT_EQ(r.windowMode, 2);
  EXPECT_EQ(r.windowWidth, 800);
  EXPECT_EQ(r.windowHeight, 600);
  EXPECT_EQ(r.effectMask, 0x00ABCDEFu);
  EXPECT_EQ(r.gamma, 1.8f);
  EXPECT_STREQ(r.captionStyle.faceName, "Arial");
  EXPECT_EQ(r.captionStyle.height, -20);
  EXPECT_EQ(r.captionStyle.bold, 1);
  EXPECT_EQ(r.captionStyle.italic, 2);
  EXPECT_EQ(r.captionStyle.textColour, 0x00445566u);
  EXPECT_EQ(r.captionStyle.backgroundColour, 0x00778899u);
  EXPECT_EQ(r.captionStyle.transparent, 3);
  EXPECT_EQ(r.captionStyle.position, 7);
  // The payload stores no current picture; after a read the index is -1, which belongs to no
  // entry.
  EXPECT_EQ(r.current, -1);
  EXPECT_EQ(r.entryCount, 1);
}

TEST(PayloadRead, FullScreenComesFromTheWindowModeAndCentreAndPopupAreAlwaysOn) {
  // Window mode 0 alone means full screen, so the stored bit is overruled both ways: mode 7 turns
  // 0x107F into 0x107B. The case 0xFFFFF7FF comes back unchanged, which shows that bits the reader
  // does not derive are kept.
  struct Case {
    int32_t windowMode;
    uint32_t stored;
    uint32_t expected;
  } cases[] = {
      {1, SHOW_FULL_SCREEN | SHOW_LOOP, SHOW_LOOP | SHOW_CENTER_WINDOW | SHOW_POPUP},
      {0, SHOW_LOOP, SHOW_LOOP | SHOW_FULL_SCREEN | SHOW_CENTER_WINDOW | SHOW_POPUP},
      {2, 0, SHOW_CENTER_WINDOW | SHOW_POPUP},
      {0, 0xFFFFF7FF, 0xFFFFF7FF},
      {7, 0x107F, 0x107B},
  };
  for (const Case& c : cases) {
    SlideShow s = DistinctSettings();
    s.windowMode = c.windowMode;
    // A payload with no pictures is valid, so the flags can be checked without any records.
    auto back = Read(Build(s, c.stored, 0, 0));
    ASSERT_EQ(back->result, PAYLOAD_OK);
    EXPECT_EQ(back->show.flags, c.expected) << "mode " << c.windowMode << " stored 0x" << std::hex << c.stored;
  }
}

TEST(PayloadRead, EntryCountFollowsTheHeaderOrTheMusicBlock) {
  SlideShow s = DistinctSettings();
  auto plain = Read(Build(s, 0, 0, 3));
  ASSERT_EQ(plain->result, PAYLOAD_OK);
  // The magic takes 10 bytes and the header 124, so the count stands at 134 when there is no
  // music.
  EXPECT_EQ(plain->layout.countOffset, 134);
  EXPECT_EQ(plain->layout.musicOffset, -1);

  Bytes song(777);
  // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so music read from a
  // slightly wrong place does not compare equal.
  for (size_t i = 0; i < song.size(); ++i) song[i] = static_cast<uint8_t>(i * 7);
  MusicSeen seen;
  auto withMusic = Read(Build(s, SHOW_MUSIC, 0, 3, &song), 0, &seen);
  ASSERT_EQ(withMusic->result, PAYLOAD_OK);
  // The music name takes 128 bytes and its size 4, which moves the count to 134 + 132 = 266 plus
  // the 777 music bytes.
  EXPECT_EQ(withMusic->layout.countOffset, 266 + 777);
  EXPECT_EQ(withMusic->show.entryCount, 3);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.name, "song.ogg");
  EXPECT_EQ(seen.bytes, song);
  EXPECT_STREQ(withMusic->show.entries[2].name, "picture 2");
}

TEST(PayloadReadRecord, GoesByTheStoredOffsetsAndLeavesTheFileAtTheJpeg) {
  PayloadBuilder b;
  SlideShow s = DistinctSettings();
  b.Header(s, 0);
  b.U32(2);
  // The table begins here, at 138. Both offsets are written as 0 first and filled in once the
  // places of the records are known.
  size_t table = b.bytes.size();
  b.Text("first", 260);
  b.U32(0);
  b.Text("second", 260);
  b.U32(0);
  // Records in reverse order, with a gap between them.
  uint32_t second = static_cast<uint32_t>(b.bytes.size());
  b.U32(7);
  // The explicit length 7 takes in the literal's NUL, which the stored caption length counts.
  b.Raw(std::string("second", 7));
  b.Raw(Bytes{0xFF, 0xD8, 0x22});
  b.Raw(std::string("gap"));
  uint32_t first = static_cast<uint32_t>(b.bytes.size());
  b.U32(6);
  b.Raw(std::string("first", 6));
  b.Raw(Bytes{0xFF, 0xD8, 0x11});
  // An entry's offset follows its 260-byte name. The first entry gets 683 and the second 666, so
  // reading them in table order means going backwards in the file.
  memcpy(&b.bytes[table + 260], &first, 4);
  memcpy(&b.bytes[table + 264 + 260], &second, 4);
  auto back = Read(b.bytes);
  ASSERT_EQ(back->result, PAYLOAD_OK);
  const uint8_t expectedThird[] = {0x11, 0x22};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(PayloadReadRecord(&back->show, &back->show.entries[i]), PAYLOAD_OK);
    // Each caption equals its entry's name, so a record fetched for the wrong entry shows here,
    // and the third JPEG byte confirms it.
    EXPECT_STREQ(back->show.captionText, back->show.entries[i].name);
    EXPECT_EQ(getc(back->show.file), 0xFF);
    EXPECT_EQ(getc(back->show.file), 0xD8);
    EXPECT_EQ(getc(back->show.file), expectedThird[i]);
  }
}

TEST(PayloadReadRecord, OverlongAndUnterminatedCaptionsAreCutInsideTheBuffer) {
  struct Case {
    const char* what;
    std::string text;  // stored as is, L = its size
    std::string expected;
  } cases[] = {
      {"2000 bytes", std::string(1999, 'c') + '\0', std::string(1023, 'c')},
      {"exactly 1024 with its NUL", std::string(1023, 'd') + '\0', std::string(1023, 'd')},
      {"no NUL inside L", "abc", "abc"},
      {"empty, L = 0", "", ""},
  };
  for (const Case& c : cases) {
    PayloadBuilder b;
    b.Header(DistinctSettings(), 0);
    b.U32(1);
    b.Text("x", 260);
    // The size is taken before this field is appended, so 4 is added for the field itself: 398 + 4
    // = 402, where the caption length begins.
    b.U32(static_cast<uint32_t>(b.bytes.size() + 4));
    b.U32(static_cast<uint32_t>(c.text.size()));
    b.Raw(c.text);
    b.Raw(Bytes{0xFF, 0xD8});
    auto back = Read(b.bytes);
    ASSERT_EQ(back->result, PAYLOAD_OK) << c.what;
    // Filling the buffer with z exposes a missing terminator: "abc" would run on into the z's, and
    // the empty caption would not be empty.
    memset(back->show.captionText, 'z', sizeof back->show.captionText);
    ASSERT_EQ(PayloadReadRecord(&back->show, &back->show.entries[0]), PAYLOAD_OK) << c.what;
    EXPECT_EQ(std::string(back->show.captionText), c.expected) << c.what;
    // The file must stand after all L bytes, also when only 1023 of 2000 fit the buffer; otherwise
    // the JPEG would be read from inside the caption.
    EXPECT_EQ(getc(back->show.file), 0xFF) << c.what;
    EXPECT_EQ(getc(back->show.file), 0xD8) << c.what;
  }
}

// The header and table stay whole, so PayloadRead accepts the file and the fault appears only when
// the record is read. The record starts at 402 of 420 bytes: cutting 16 leaves two bytes of the
// length, cutting 6 leaves eight of the ten text bytes.
TEST(PayloadReadRecord, RecordsOutsideTheFileAreRefused) {
  Bytes bytes = Build(DistinctSettings(), 0, 0, 1);
  struct Case {
    const char* what;
    uint32_t offset;
    size_t cut;  // bytes dropped from the end
  } cases[] = {
      {"offset past the end", 0xFFFFFF00u, 0},
      {"file ends inside the length", 0, 16},
      {"file ends inside the text", 0, 6},
  };
  for (const Case& c : cases) {
    Bytes damaged(bytes.begin(), bytes.end() - static_cast<long>(c.cut));
    // Offset 0 in the table means that the built offset stays; the entry's offset field is at 134
    // + 4 + 260 = 398.
    if (c.offset != 0) memcpy(&damaged[134 + 4 + 260], &c.offset, 4);
    auto back = Read(damaged);
    ASSERT_EQ(back->result, PAYLOAD_OK) << c.what;
    EXPECT_EQ(PayloadReadRecord(&back->show, &back->show.entries[0]), PAYLOAD_BAD_RECORD) << c.what;
    EXPECT_EQ(back->show.captionText[sizeof back->show.captionText - 1], '\0') << c.what;
  }
}

// Each name fills its field to the last byte, and the reader gives that byte up for the NUL: 64
// become 63 characters, 128 become 127 and 260 become 259.
TEST(PayloadRead, NamesWithoutANulAreTerminatedInsideTheirFields) {
  PayloadBuilder b;
  SlideShow s = DistinctSettings();
  memset(s.captionStyle.faceName, 'F', sizeof s.captionStyle.faceName);
  b.Header(s, SHOW_MUSIC);
  b.Raw(std::string(128, 'M'));
  b.U32(2);
  b.Raw(Bytes{1, 2});
  b.U32(1);
  b.Raw(std::string(260, 'N'));
  // No record is read in this test, so the offset need not lead to one.
  b.U32(0);
  MusicSeen seen;
  auto back = Read(b.bytes, 0, &seen);
  ASSERT_EQ(back->result, PAYLOAD_OK);
  EXPECT_EQ(std::string(back->show.captionStyle.faceName), std::string(63, 'F'));
  EXPECT_EQ(std::string(back->show.entries[0].name), std::string(259, 'N'));
  EXPECT_EQ(seen.name, std::string(127, 'M'));
}

TEST(PayloadRead, TruncatedAndOversizedPayloadsAreRefusedWhereTheyGoWrong) {
  Bytes song(100, 0x55);
  Bytes full = Build(DistinctSettings(), SHOW_MUSIC, 0, 2, &song);
  // Takes the bytes by value, so each case damages its own copy and `full` stays intact.
  auto setU32 = [](Bytes bytes, size_t at, uint32_t value) {
    memcpy(&bytes[at], &value, 4);
    return bytes;
  };
  // The count follows the magic, header, music name and music size, 266 bytes together, and the
  // 100 music bytes.
  const size_t count = 266 + 100;
  struct Case {
    const char* what;
    Bytes bytes;
    int result;
    int64_t errorOffset;
  } cases[] = {
      {"ends inside the header", Bytes(full.begin(), full.begin() + 70), PAYLOAD_SHORT_HEADER, 70},
      {"ends inside the music name", Bytes(full.begin(), full.begin() + 200), PAYLOAD_SHORT_MUSIC, 200},
      {"ends inside the music bytes", Bytes(full.begin(), full.begin() + 300), PAYLOAD_MUSIC_TOO_LARGE, 262},
      {"music size beyond the file", setU32(full, 262, 0xFFFFFFF0u), PAYLOAD_MUSIC_TOO_LARGE, 262},
      {"ends inside the entry count", Bytes(full.begin(), full.begin() + count + 2), PAYLOAD_SHORT_COUNT,
       static_cast<int64_t>(count + 2)},
      {"ends inside the table", Bytes(full.begin(), full.begin() + count + 4 + 300), PAYLOAD_TOO_MANY_ENTRIES,
       static_cast<int64_t>(count)},
      {"count beyond memory", setU32(full, count, 0xFFFFFFFFu), PAYLOAD_TOO_MANY_ENTRIES, static_cast<int64_t>(count)},
      {"count beyond the rest", setU32(full, count, 1000), PAYLOAD_TOO_MANY_ENTRIES, static_cast<int64_t>(count)},
  };
  for (const Case& c : cases) {
    MusicSeen seen;
    auto back = Read(c.bytes, 0, &seen);
    EXPECT_EQ(back->result, c.result) << c.what;
    // A field cut short is reported where the file ends, such as 70 or 368. A size or count that
    // the file cannot hold is reported at its own field, 262 or 366: a count of 1000 needs 264000
    // bytes where 564 remain.
    EXPECT_EQ(back->layout.errorOffset, c.errorOffset) << c.what;
    // A refused payload must leave no entry table behind, even when the header and the music were
    // read.
    EXPECT_EQ(back->show.entries, nullptr) << c.what;
    // The music block comes before the table, so only a fault up to it keeps the music back.
    EXPECT_EQ(seen.calls, c.result == PAYLOAD_SHORT_HEADER || c.result == PAYLOAD_SHORT_MUSIC ||
                                  c.result == PAYLOAD_MUSIC_TOO_LARGE
                              ? 0
                              : 1)
        << c.what;
  }
}

}  // namespace
