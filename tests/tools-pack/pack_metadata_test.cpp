// What vorlix-pack reads from and writes into a picture's metadata, as a
// user meets it: an orientation stored as LONG (set upright in the packed
// stream, so other viewers and a second pack do not turn it again), XMP text
// decoded once, EXIF dates that cannot have been, and date formats longer
// than any fixed buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

#include <vips/vips.h>

#include "pack_test_support.h"

namespace fs = std::filesystem;

namespace {

// The value of the orientation entry of a JPEG stream's little-endian EXIF
// block, read as its own type says; 0 when there is none.
uint32_t StoredOrientation(const Bytes& jpeg) {
  for (size_t at = 0; at + 12 < jpeg.size(); ++at) {
    if (memcmp(&jpeg[at], "Exif\0\0II", 8) != 0) continue;
    const uint8_t* tiff = &jpeg[at + 6];
    size_t length = jpeg.size() - at - 6;
    auto u16 = [&](size_t i) { return i + 2 <= length ? uint32_t(tiff[i] | tiff[i + 1] << 8) : 0u; };
    auto u32 = [&](size_t i) { return i + 4 <= length ? u16(i) | u16(i + 2) << 16 : 0u; };
    size_t ifd = u32(4);
    for (size_t i = 0, count = u16(ifd); i < count; ++i) {
      size_t entry = ifd + 2 + 12 * i;
      if (u16(entry) == 0x0112) return u16(entry + 2) == 4 ? u32(entry + 8) : u16(entry + 8);
    }
  }
  return 0;
}

// WithExif's block with the orientation's type made LONG (little-endian, so
// the value's bytes stay where they are).
Bytes WithLongOrientation(const Bytes& jpeg, int orientation) {
  Bytes out = WithExif(jpeg, orientation);
  const uint8_t shortEntry[] = {0x12, 0x01, 0x03, 0x00};
  auto at = std::search(out.begin(), out.end(), std::begin(shortEntry), std::end(shortEntry));
  if (at != out.end()) at[2] = 0x04;
  return out;
}

// An XMP packet as writers make it, its dc:title `title` (XML text).
std::string XmpPacket(const std::string& title) {
  return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt>"
         "<rdf:li xml:lang=\"x-default\">" + title + "</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF>"
         "</x:xmpmeta>";
}

Bytes WithXmpTitle(const Bytes& jpeg, const std::string& title) {
  std::string body = std::string("http://ns.adobe.com/xap/1.0/") + '\0' + XmpPacket(title);
  Bytes segment{0xFF, 0xE1, uint8_t((body.size() + 2) >> 8), uint8_t(body.size() + 2)};
  segment.insert(segment.end(), body.begin(), body.end());
  Bytes out = jpeg;
  out.insert(out.begin() + 2, segment.begin(), segment.end());
  return out;
}

void SetModified(const std::string& path, int year) {
  struct tm when {};
  when.tm_year = year - 1900, when.tm_mon = 5, when.tm_mday = 15, when.tm_hour = 12;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = timegm(&when);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::vector<std::string> Captions(const std::string& show) {
  std::vector<std::string> captions;
  for (const PackedPicture& p : ReadPictures(show)) captions.push_back(p.caption);
  return captions;
}

class PackMetadata : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("tools_pack_test"), 0); }
  std::string In(const std::string& name) const { return Quote(dir_ / name); }
  ScratchDir dir_;
};

TEST_F(PackMetadata, AnOrientationStoredAsLongIsSetUprightSoNothingTurnsItAgain) {
  fs::create_directory(dir_ / "in");
  // 48 x 32 is whole blocks either way round (lossless); 44 x 30 is not (re-encoded).
  WriteBytes(dir_ / "in/a.jpg", WithLongOrientation(MakeJpeg(48, 32), 6));
  WriteBytes(dir_ / "in/b.jpg", WithLongOrientation(MakeJpeg(44, 30), 6));
  ASSERT_EQ(StoredOrientation(ReadBytes(dir_ / "in/a.jpg")), 6u);
  RunResult run = RunCommand(Pack("-o " + In("show") + " " + In("in")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("(2 rotated"), std::string::npos) << run.err;
  std::vector<PackedPicture> pictures = ReadPictures(dir_ / "show");
  ASSERT_EQ(pictures.size(), 2u);
  for (const PackedPicture& picture : pictures) {
    Decoded upright;
    ASSERT_TRUE(DecodeJpeg(picture.jpeg, &upright)) << picture.name;
    EXPECT_GT(upright.height, upright.width) << picture.name;
    EXPECT_EQ(StoredOrientation(picture.jpeg), 1u) << picture.name;
  }
  // Packing the extracted pictures again keeps them as they are.
  ASSERT_EQ(RunCommand(Pack("--extract " + In("out") + " " + In("show"))).exitCode, 0);
  RunResult again = RunCommand(Pack("-o " + In("again") + " " + In("out")));
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.err.find("(0 rotated"), std::string::npos) << again.err;
  std::vector<PackedPicture> repacked = ReadPictures(dir_ / "again");
  ASSERT_EQ(repacked.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(repacked[i].jpeg, pictures[i].jpeg) << i;
}

TEST_F(PackMetadata, XmpTextIsDecodedOnceAndImpossibleDatesCountAsNone) {
  fs::create_directory(dir_ / "in");
  struct Case {
    const char* file;
    Bytes jpeg;
    int modifiedYear;
  } cases[] = {
      {"a.jpg", WithExif(MakeJpeg(16, 16), 1, "2024:02:30 10:00:00"), 2010},
      {"b.jpg", WithExif(MakeJpeg(16, 16), 1, "2015:01:01 08:00:00"), 2030},
      {"c.jpg", WithExif(MakeJpeg(16, 16), 1, "2020:01:01 99:99:99"), 2005},
      {"d.jpg", WithXmpTitle(WithExif(MakeJpeg(16, 16), 1, "2024:02:29 23:59:59"), "Fish &amp;amp;lt; chips &#233;"),
       2001},
  };
  for (const Case& c : cases) {
    WriteBytes(dir_ / ("in/" + std::string(c.file)), c.jpeg);
    SetModified(dir_ / ("in/" + std::string(c.file)), c.modifiedYear);
  }
  // Sorted by date: the impossible ones by their files' times.
  RunResult run = RunCommand(Pack("-o " + In("show") + " --sort date --caption '{stem} {date} {description}' " +
                                  In("in")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> captions = Captions(dir_ / "show");
  ASSERT_EQ(captions.size(), 4u);
  std::vector<std::string> order;
  for (const std::string& caption : captions) order.push_back(caption.substr(0, 1));
  EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b", "d"}));
  for (const std::string& caption : captions) {
    EXPECT_EQ(caption.find("2024-02-30"), std::string::npos) << caption;
    EXPECT_EQ(caption.find("2024-03-01"), std::string::npos) << caption;
    EXPECT_EQ(caption.find("2020-01-0"), std::string::npos) << caption;
  }
  EXPECT_EQ(captions[2], "b 2015-01-01 ");
  EXPECT_EQ(captions[3], "d 2024-02-29 Fish &amp;lt; chips \xE9") << "decoded once, é in Windows-1252";
}

// The packed caption is the whole of a long {date:FORMAT}, not nothing.
// Other formats keep EXIF and XMP in their own places (a PNG chunk, a WebP
// or HEIC box); the description is read from there as from a JPEG's.
TEST_F(PackMetadata, PicturesOfEveryFormatGiveTheirDescription) {
  fs::create_directory(dir_ / "in");
  const Bytes exifJpeg = WithExif(MakeJpeg(16, 16), 1, "2022:05:04 10:00:00", "Lighthouse");
  // The APP1 segment's body, "Exif\0\0" and the TIFF block, as libvips keeps EXIF.
  const Bytes tiff(exifJpeg.begin() + 6, exifJpeg.begin() + 4 + (exifJpeg[4] << 8 | exifJpeg[5]));
  const std::string xmp = XmpPacket("Fish &amp; chips &#233;");
  struct Case {
    const char* file;
    bool withExif;
    const char* caption;
  } cases[] = {
      {"a.png", false, "a Fish & chips \xE9"}, {"b.webp", false, "b Fish & chips \xE9"},
      {"c.heic", false, "c Fish & chips \xE9"}, {"d.png", true, "d Lighthouse"},
      {"e.webp", true, "e Lighthouse"},         {"f.heic", true, "f Lighthouse"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(32 * 24 * 3, 90);
    VipsImage* image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), 32, 24, 3, VIPS_FORMAT_UCHAR);
    ASSERT_NE(image, nullptr);
    if (c.withExif) vips_image_set_blob_copy(image, VIPS_META_EXIF_NAME, tiff.data(), tiff.size());
    else vips_image_set_blob_copy(image, VIPS_META_XMP_NAME, xmp.data(), xmp.size());
    const bool saved = vips_image_write_to_file(image, (dir_ / ("in/" + std::string(c.file))).c_str(), nullptr) == 0;
    g_object_unref(image);
    ASSERT_TRUE(saved) << c.file << ": " << vips_error_buffer();
  }
  RunResult run = RunCommand(Pack("-o " + In("show") + " --caption '{stem} {description}' " + In("in")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(c.caption);
  EXPECT_EQ(Captions(dir_ / "show"), expected);
}

TEST_F(PackMetadata, ALongDateFormatGivesItsWholeText) {
  WriteBytes(dir_ / "a.jpg", WithExif(MakeJpeg(16, 16), 1, "2021:06:03 10:00:00"));
  std::string format, expected;
  for (int i = 0; i < 80; ++i) format += "%d.%m.%Y ", expected += "03.06.2021 ";
  RunResult run = RunCommand(Pack("-o " + In("show") + " --caption '{date:" + format + "}' " + In("a.jpg")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Captions(dir_ / "show"), std::vector<std::string>{expected});
}

}  // namespace
