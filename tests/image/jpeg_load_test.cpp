// JpegLoad on streams made by libjpeg's compressor: picture types and row
// layout, row order, the colour conversions, the result codes of broken
// streams, and what each failure leaves in the caller's record.
#include "image/jpeg_load.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "image/image_alloc.h"
#include "tests/support/jpeg_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Loaded {
  uint16_t code;
  Bitmap bitmap;
  ~Loaded() { BitmapFree(&bitmap); }
};

// A record with recognisable contents, to show what a failed load leaves.
Bitmap Sentinel() {
  Bitmap b;
  std::memset(&b, 0x5A, sizeof b);
  b.palette = nullptr;
  b.pixels = nullptr;
  return b;
}

void Load(const Bytes& stream, Loaded* out, int bottomUp = 0, uint64_t limit = JPEG_MAX_DECODE_BYTES) {
  FILE* file = OpenJpegStream(stream);
  ASSERT_NE(file, nullptr);
  out->bitmap = Sentinel();
  out->code = JpegLoadLimited(file, &out->bitmap, bottomUp, limit);
  std::fclose(file);
}

const uint8_t* Pixel(const Bitmap& b, int x, int y) {
  return b.pixels + static_cast<size_t>(y) * b.bytesPerLine + static_cast<size_t>(x) * b.bytesPerPixel;
}

// Something like a photograph: smooth gradients with detail, in colour.
Bytes PhotoPixels(int width, int height) {
  Bytes pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      pixels.push_back(static_cast<uint8_t>(x * 255 / width));
      pixels.push_back(static_cast<uint8_t>((x * y) % 251));
      pixels.push_back(static_cast<uint8_t>(y * 255 / height ^ (x & 16)));
    }
  return pixels;
}

Bytes PhotoJpeg(int width, int height, JpegEncodeOptions options = {}) {
  Bytes pixels = PhotoPixels(width, height);
  return EncodeJpeg(pixels.data(), width, height, 3, options);
}

// The same stream decoded by the library with its defaults (RGB rows).
Bytes BareDecode(const Bytes& stream) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, stream.data(), stream.size());
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  size_t rowBytes = size_t{cinfo.output_width} * cinfo.output_components;
  Bytes rows(rowBytes * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rows.data() + cinfo.output_scanline * rowBytes;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return rows;
}

struct DecodeCase {
  std::string name;
  Bytes stream;
  uint16_t type;
  int32_t width, height, bytesPerLine;
  std::vector<int> colour;  // every pixel's bytes, when the picture is uniform
  int tolerance;
};

TEST(JpegLoad, GivesGreyOrBgrWithRowsPaddedToFourBytes) {
  JpegEncodeOptions exact;
  exact.quality = 100;
  exact.storeRgb = true;
  const DecodeCase cases[] = {
      {"grey", EncodeUniformJpeg(5, 3, {77}), BITMAP_GREY, 5, 3, 8, {77}, 1},
      {"grey width 8", EncodeUniformJpeg(8, 2, {200}), BITMAP_GREY, 8, 2, 8, {200}, 1},
      {"ycbcr colour", PhotoJpeg(3, 2), BITMAP_BGR, 3, 2, 12, {}, 0},
      {"ycbcr red", EncodeUniformJpeg(3, 2, {255, 0, 0}), BITMAP_BGR, 3, 2, 12, {0, 0, 255}, 3},
      {"rgb red", EncodeUniformJpeg(3, 2, {255, 0, 0}, exact), BITMAP_BGR, 3, 2, 12, {0, 0, 255}, 0},
      {"rgb blue-green", EncodeUniformJpeg(7, 9, {0, 128, 255}, exact), BITMAP_BGR, 7, 9, 24, {255, 128, 0}, 0},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded;
    Load(c.stream, &loaded);
    ASSERT_EQ(loaded.code, IMG_OK);
    const Bitmap& b = loaded.bitmap;
    EXPECT_EQ(b.type, c.type);
    EXPECT_EQ(b.width, c.width);
    EXPECT_EQ(b.height, c.height);
    EXPECT_EQ(b.bytesPerLine, c.bytesPerLine);
    EXPECT_EQ(b.alignment, 1);
    EXPECT_EQ(b.colourCount, 256);
    EXPECT_EQ(b.flags, 0);
    EXPECT_EQ(b.keyIndex, 0);
    EXPECT_EQ(b.xResolution, 0);
    EXPECT_EQ(b.yResolution, 0);
    EXPECT_EQ(b.palette, nullptr);
    for (int y = 0; y < b.height && !c.colour.empty(); ++y)
      for (int x = 0; x < b.width; ++x)
        for (size_t i = 0; i < c.colour.size(); ++i)
          ASSERT_NEAR(Pixel(b, x, y)[i], c.colour[i], c.tolerance) << "pixel " << x << "," << y;
  }
}

// The library's BGR output must be the RGB output with each pixel's first and
// third byte exchanged; padding bytes are cleared.
TEST(JpegLoad, ColourBytesAreTheLibrarysRgbSwapped) {
  for (bool progressive : {false, true}) {
    JpegEncodeOptions options;
    options.progressive = progressive;
    Bytes stream = PhotoJpeg(37, 29, options);
    Bytes rgb = BareDecode(stream);
    Loaded loaded;
    Load(stream, &loaded);
    ASSERT_EQ(loaded.code, IMG_OK);
    const Bitmap& b = loaded.bitmap;
    ASSERT_EQ(b.bytesPerLine, 112);
    for (int y = 0; y < 29; ++y) {
      for (int x = 0; x < 37; ++x) {
        const uint8_t* want = &rgb[(static_cast<size_t>(y) * 37 + x) * 3];
        const uint8_t* got = Pixel(b, x, y);
        ASSERT_EQ(got[0], want[2]) << x << "," << y;
        ASSERT_EQ(got[1], want[1]) << x << "," << y;
        ASSERT_EQ(got[2], want[0]) << x << "," << y;
      }
      EXPECT_EQ(b.pixels[y * 112 + 111], 0);
    }
  }
}

TEST(JpegLoad, ProgressiveDecodesLikeSequential) {
  JpegEncodeOptions progressive;
  progressive.progressive = true;
  Loaded sequential, staged;
  Load(PhotoJpeg(40, 24), &sequential);
  Load(PhotoJpeg(40, 24, progressive), &staged);
  ASSERT_EQ(sequential.code, IMG_OK);
  ASSERT_EQ(staged.code, IMG_OK);
  EXPECT_EQ(std::memcmp(sequential.bitmap.pixels, staged.bitmap.pixels, 120 * 24), 0);
}

// Top half white, bottom half black: memory row 0 is the top line, or with
// bottomUp the bottom line, and flags say which.
TEST(JpegLoad, StoresRowsTopDownOrBottomUp) {
  Bytes grey(8 * 16, 255), colour(8 * 16 * 3, 255);
  std::fill(grey.begin() + 8 * 8, grey.end(), 0);
  std::fill(colour.begin() + 8 * 8 * 3, colour.end(), 0);
  JpegEncodeOptions options;
  options.quality = 100;
  const Bytes streams[] = {EncodeJpeg(grey.data(), 8, 16, 1, options), EncodeJpeg(colour.data(), 8, 16, 3, options)};
  for (const Bytes& stream : streams) {
    for (int bottomUp : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "bottomUp " << bottomUp << " size " << stream.size());
      Loaded loaded;
      Load(stream, &loaded, bottomUp);
      ASSERT_EQ(loaded.code, IMG_OK);
      const Bitmap& b = loaded.bitmap;
      EXPECT_EQ(b.flags, bottomUp ? BITMAP_BOTTOM_UP : 0);
      int first = bottomUp ? 0 : 255, last = 255 - first;
      for (int x = 0; x < 8 * b.bytesPerPixel; ++x) {
        EXPECT_NEAR(b.pixels[x], first, 2);
        EXPECT_NEAR(b.pixels[15 * b.bytesPerLine + x], last, 2);
      }
    }
  }
}

// A stream cut in the middle of its scan is completed by the library: the
// picture comes out whole, its first rows as in the full stream.
TEST(JpegLoad, CompletesStreamTruncatedInTheScan) {
  Bytes stream = PhotoJpeg(64, 64);
  long scan = FindJpegMarker(stream, 0xDA);
  ASSERT_GT(scan, 0);
  Bytes cut(stream.begin(), stream.begin() + scan + (static_cast<long>(stream.size()) - scan) / 2);
  Loaded full, truncated;
  Load(stream, &full);
  Load(cut, &truncated);
  ASSERT_EQ(truncated.code, IMG_OK);
  EXPECT_EQ(truncated.bitmap.width, 64);
  EXPECT_EQ(truncated.bitmap.height, 64);
  EXPECT_EQ(std::memcmp(full.bitmap.pixels, truncated.bitmap.pixels, 192 * 16), 0);
}

Bytes WithByte(Bytes stream, long offset, uint8_t value) {
  stream[offset] = value;
  return stream;
}

// A baseline grey stream whose frame header claims another size.
Bytes ClaimingSize(int width, int height) {
  Bytes stream = EncodeUniformJpeg(16, 16, {128});
  long sof = FindJpegMarker(stream, 0xC0);
  stream[sof + 5] = static_cast<uint8_t>(height >> 8);
  stream[sof + 6] = static_cast<uint8_t>(height);
  stream[sof + 7] = static_cast<uint8_t>(width >> 8);
  stream[sof + 8] = static_cast<uint8_t>(width);
  return stream;
}

// The stream without its first segment of the given marker.
Bytes WithoutSegment(Bytes stream, uint8_t marker) {
  long at = FindJpegMarker(stream, marker);
  long length = stream[at + 2] << 8 | stream[at + 3];
  stream.erase(stream.begin() + at, stream.begin() + at + 2 + length);
  return stream;
}

struct RefusalCase {
  std::string name;
  Bytes stream;
  uint16_t code;
};

// Failures before the picture exists leave the caller's record as it was.
TEST(JpegLoad, RefusesBrokenStreamsBeforeAllocating) {
  Bytes good = EncodeUniformJpeg(16, 16, {128});
  long sof = FindJpegMarker(good, 0xC0);
  long scan = FindJpegMarker(good, 0xDA);
  JpegEncodeOptions manyScans;
  manyScans.oneScanPerBand = true;
  const RefusalCase cases[] = {
      {"empty", {}, IMG_BAD_STREAM},
      {"not starting with SOI", WithByte(good, 1, 0xD9), IMG_BAD_STREAM},
      {"another format", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, IMG_BAD_STREAM},
      {"SOI and nothing", {0xFF, 0xD8}, IMG_BAD_STREAM},
      {"ends before the scan", Bytes(good.begin(), good.begin() + scan), IMG_BAD_STREAM},
      {"corrupt frame header", WithByte(good, sof + 9, 0), IMG_BAD_STREAM},  // zero components
      {"no quantisation table (refused as decoding starts)", WithoutSegment(good, 0xDB), IMG_BAD_STREAM},
      {"lossless SOF3", WithByte(good, sof + 1, 0xC3), IMG_DECODE_ERROR},
      {"differential SOF5", WithByte(good, sof + 1, 0xC5), IMG_DECODE_ERROR},
      {"65000 x 65000 in a small file", ClaimingSize(65000, 65000), IMG_NO_MEMORY},
      {"190 scans", PhotoJpeg(16, 16, manyScans), IMG_BAD_STREAM},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded;
    Load(c.stream, &loaded);
    EXPECT_EQ(loaded.code, c.code);
    Bitmap untouched = Sentinel();
    EXPECT_EQ(std::memcmp(&loaded.bitmap, &untouched, sizeof untouched), 0);
  }
}

// The limit counts the pixel rows, and for multi-scan streams the library's
// coefficient buffer of 2 bytes a sample.
TEST(JpegLoad, HoldsToTheDecodeMemoryLimit) {
  JpegEncodeOptions progressive;
  progressive.progressive = true;
  struct LimitCase {
    const char* name;
    Bytes stream;
    uint64_t needed;
  } cases[] = {
      {"grey 16 x 16", EncodeUniformJpeg(16, 16, {9}), 16 * 16},
      {"colour 10 x 4", PhotoJpeg(10, 4), 32 * 4},
      {"progressive grey 16 x 16", EncodeUniformJpeg(16, 16, {9}, progressive), 16 * 16 * 3},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded under, at;
    Load(c.stream, &under, 0, c.needed - 1);
    Load(c.stream, &at, 0, c.needed);
    EXPECT_EQ(under.code, IMG_NO_MEMORY);
    EXPECT_EQ(under.bitmap.pixels, nullptr);
    EXPECT_EQ(at.code, IMG_OK);
  }
  Loaded large;  // just within the default limit: decoded, no refusal
  Load(ClaimingSize(4096, 4096), &large, 0, JPEG_MAX_DECODE_BYTES);
  EXPECT_EQ(large.code, IMG_OK);
}

// An error once rows are being decoded (here a second frame header after the
// scan) releases the pixels; the record keeps the picture's size and type.
TEST(JpegLoad, ReleasesThePictureOnAnErrorWhileDecoding) {
  Bytes stream = PhotoJpeg(24, 16);
  long sof = FindJpegMarker(stream, 0xC0);
  long length = stream[sof + 2] << 8 | stream[sof + 3];
  Bytes frame(stream.begin() + sof, stream.begin() + sof + 2 + length);
  stream.insert(stream.end() - 2, frame.begin(), frame.end());
  Loaded loaded;
  Load(stream, &loaded);
  EXPECT_EQ(loaded.code, IMG_DECODE_ERROR);
  EXPECT_EQ(loaded.bitmap.pixels, nullptr);
  EXPECT_EQ(loaded.bitmap.width, 24);
  EXPECT_EQ(loaded.bitmap.height, 16);
  EXPECT_EQ(loaded.bitmap.type, BITMAP_BGR);
}

// Four-component streams become BGR; the library's compressor marks them as
// Adobe's, whose channels are stored inverted (255 = no ink).
TEST(JpegLoad, ConvertsCmykAndYcckToBgr) {
  JpegEncodeOptions cmyk, ycck;
  cmyk.quality = ycck.quality = 100;
  ycck.storeYcck = true;
  struct InkCase {
    const char* name;
    std::vector<uint8_t> stored;
    std::vector<int> bgr;
  } inks[] = {
      {"red", {255, 0, 0, 255}, {0, 0, 255}},
      {"half black", {255, 255, 255, 128}, {128, 128, 128}},
      {"cyan at half black", {0, 255, 255, 128}, {128, 128, 0}},
  };
  for (const InkCase& ink : inks) {
    for (const JpegEncodeOptions* options : {&cmyk, &ycck}) {
      SCOPED_TRACE(testing::Message() << ink.name << (options == &ycck ? " ycck" : " cmyk"));
      Loaded loaded;
      Load(EncodeUniformJpeg(5, 3, ink.stored, *options), &loaded);
      ASSERT_EQ(loaded.code, IMG_OK);
      ASSERT_EQ(loaded.bitmap.type, BITMAP_BGR);
      ASSERT_EQ(loaded.bitmap.bytesPerLine, 16);
      for (int x = 0; x < 5; ++x)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(Pixel(loaded.bitmap, x, 2)[c], ink.bgr[c], 3) << "x " << x;
    }
  }
}

TEST(JpegLoad, ReportsFailedAllocationsWithNothingKept) {
  struct AllocationCase {
    const char* name;
    Bytes stream;
    int allowed;  // allocations that succeed before the failing one
  } cases[] = {
      {"pixels of a grey picture", EncodeUniformJpeg(8, 8, {1}), 0},
      {"pixels of a CMYK picture", EncodeUniformJpeg(8, 8, {1, 2, 3, 4}), 0},
      {"conversion row of a CMYK picture", EncodeUniformJpeg(8, 8, {1, 2, 3, 4}), 1},
  };
  for (const AllocationCase& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded;
    ImageFailAllocationsAfter(c.allowed);
    Load(c.stream, &loaded);
    ImageFailAllocationsAfter(-1);
    EXPECT_EQ(loaded.code, IMG_NO_MEMORY);
    EXPECT_EQ(loaded.bitmap.pixels, nullptr);
  }
}

TEST(JpegLoad, ReadsFromTheStreamsCurrentPosition) {
  Bytes stream = EncodeUniformJpeg(4, 4, {90});
  Bytes prefixed(100 + stream.size(), 0xEE);
  std::copy(stream.begin(), stream.end(), prefixed.begin() + 100);
  FILE* file = OpenJpegStream(prefixed);
  ASSERT_EQ(std::fseek(file, 100, SEEK_SET), 0);
  Bitmap b{};
  EXPECT_EQ(JpegLoad(file, &b, 0), IMG_OK);
  EXPECT_EQ(b.width, 4);
  BitmapFree(&b);
  std::fclose(file);
}

}  // namespace

// Bytes in memory decode as the same bytes in a file do, whatever follows
// them there; the caller learns when the decoder wanted more than it had.
TEST(JpegLoadBytes, DecodesAsTheFileDoesAndSaysWhenTheBytesRanOut) {
  Bytes stream = PhotoJpeg(96, 64, JpegEncodeOptions{.progressive = true});
  Bytes followed = stream;
  for (int i = 0; i < 500; ++i) followed.push_back(uint8_t(i * 7));  // the next record of a show
  long scan = FindJpegMarker(stream, 0xDA);
  Bytes cut(stream.begin(), stream.begin() + scan + (long(stream.size()) - scan) / 2);
  struct Case {
    const char* what;
    const Bytes& bytes;
    int reachedEnd;
  } cases[] = {{"whole", stream, 0}, {"with bytes after it", followed, 0}, {"cut short", cut, 1}};
  for (const Case& c : cases) {
    for (int bottomUp : {0, 1}) {
      Loaded fromFile;
      Load(c.bytes, &fromFile, bottomUp);
      Bitmap fromMemory{};
      int reachedEnd = -1;
      ASSERT_EQ(JpegLoadBytes(c.bytes.data(), c.bytes.size(), &fromMemory, bottomUp, nullptr, &reachedEnd),
                fromFile.code)
          << c.what;
      EXPECT_EQ(reachedEnd, c.reachedEnd) << c.what;
      ASSERT_EQ(fromMemory.bytesPerLine, fromFile.bitmap.bytesPerLine) << c.what;
      EXPECT_EQ(fromMemory.flags, fromFile.bitmap.flags) << c.what;
      EXPECT_EQ(std::memcmp(fromMemory.pixels, fromFile.bitmap.pixels, size_t(fromMemory.bytesPerLine) * 64), 0)
          << c.what;
      BitmapFree(&fromMemory);
    }
  }
}

TEST(JpegLoadBytes, StopsWhenCancelledWithNothingKept) {
  Bytes baseline = PhotoJpeg(64, 300);
  Bytes progressive = PhotoJpeg(64, 300, JpegEncodeOptions{.progressive = true});
  for (const Bytes* stream : {&baseline, &progressive}) {
    std::atomic<int> cancel{1};
    Bitmap picture{};
    EXPECT_EQ(JpegLoadBytes(stream->data(), stream->size(), &picture, 0, &cancel, nullptr), IMG_DECODE_ERROR);
    EXPECT_EQ(picture.pixels, nullptr);
  }
}
