// vorlix-pack with the pictures people have: phone photos turned by their EXIF
// orientation (all eight, compared pixel by pixel with the upright original),
// other formats converted, large pictures reduced, damaged ones refused,
// dates and descriptions sorting and captioning the show, and a mixed folder
// played on the virtual screen.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vips/vips.h>

#include "jpeg_orient.h"
#include "pack_test_support.h"
#include "picture_meta.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/png_snapshot.h"

namespace fs = std::filesystem;

namespace {

// Upright: red top left, green top right, blue bottom left, white bottom right.
uint32_t Quadrant(int x, int y, int width, int height) {
  // Colours are packed as 0xRRGGBB. The halves come from integer division, so with an odd side the
  // middle column or row belongs to the right or bottom half. A 2 x 2 picture is the smallest that
  // holds the four colours, one pixel each, and the virtual screen checks further down ask for
  // just that.
  bool right = x >= width / 2, bottom = y >= height / 2;
  return bottom ? (right ? 0xFFFFFF : 0x0000FF) : (right ? 0x00FF00 : 0xFF0000);
}

// Where a stored pixel lands in the upright picture, as EXIF defines the eight values.
void Upright(int orientation, int sx, int sy, int storedWidth, int storedHeight, int* x, int* y) {
  // The sizes passed in are those of the stored picture, not of the upright one. Values 5 to 8
  // exchange the axes, so there x comes from sy and the upright width is storedHeight. For
  // example, value 6 with 48 x 64 stored pixels sends stored (0, 0) to x = 64 - 1 - 0 = 63, y = 0,
  // the top right corner.
  switch (orientation) {
    case 2: *x = storedWidth - 1 - sx, *y = sy; break;
    case 3: *x = storedWidth - 1 - sx, *y = storedHeight - 1 - sy; break;
    case 4: *x = sx, *y = storedHeight - 1 - sy; break;
    case 5: *x = sy, *y = sx; break;
    case 6: *x = storedHeight - 1 - sy, *y = sx; break;
    case 7: *x = storedHeight - 1 - sy, *y = storedWidth - 1 - sx; break;
    case 8: *x = sy, *y = storedWidth - 1 - sx; break;
    default: *x = sx, *y = sy; break;
  }
}

// The upright picture width x height, stored as `orientation` says, with its EXIF block.
Bytes StoredJpeg(int width, int height, int orientation) {
  // width and height describe the upright picture, and the stored one has its sides exchanged for
  // values 5 to 8: an upright 64 x 48 with value 6 is stored 48 wide and 64 high.
  bool swap = orientation >= 5;
  int sw = swap ? height : width, sh = swap ? width : height;
  std::vector<uint8_t> rgb(size_t(sw) * sh * 3);
  // The loop walks the stored pixels and asks where each one lands, so Upright is used in the
  // direction it is written in and no inverse mapping is needed. Each stored pixel is filled
  // exactly once.
  for (int sy = 0; sy < sh; ++sy) {
    for (int sx = 0; sx < sw; ++sx) {
      int x, y;
      Upright(orientation, sx, sy, sw, sh, &x, &y);
      uint32_t c = Quadrant(x, y, width, height);
      uint8_t* p = &rgb[(size_t(sy) * sw + sx) * 3];
      p[0] = c >> 16, p[1] = (c >> 8) & 0xFF, p[2] = c & 0xFF;
    }
  }
  JpegEncodeOptions options;
  options.quality = 95;
  // The EXIF block is written for orientation 1 too, which lets the rotation test demand that EXIF
  // data survives in an upright picture as well.
  return WithExif(EncodeJpeg(rgb.data(), sw, sh, 3, options), orientation);
}

// Each quadrant's centre has its upright colour.
void ExpectUpright(const Bytes& jpeg, int width, int height, const std::string& what) {
  // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on to
  // its next check. That is why `what` is attached to each message: it tells which picture of a
  // loop went wrong.
  Decoded d;
  ASSERT_TRUE(DecodeJpeg(jpeg, &d)) << what;
  ASSERT_EQ(d.width, width) << what;
  ASSERT_EQ(d.height, height) << what;
  for (int qy = 0; qy < 2; ++qy) {
    for (int qx = 0; qx < 2; ++qx) {
      // The centres lie as far as possible from the borders between colours, where JPEG coding and
      // scaling blend them. For 64 x 48 they are x = 16 and 48, y = 12 and 36; for 30 x 100
      // integer division gives x = 7 and 22, y = 25 and 75.
      int x = width / 4 + qx * width / 2, y = height / 4 + qy * height / 2;
      uint32_t want = Quadrant(x, y, width, height);
      int rgb[3] = {int(want >> 16), int((want >> 8) & 0xFF), int(want & 0xFF)};
      // Decoded pixels are numbered blue first, so red, which is rgb[0], is compared with channel
      // 2. The tolerance of 40 passes the losses of repeated JPEG coding but is far below the 255
      // that separates the quadrant colours in a channel.
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(d.Channel(x, y, 2 - c), rgb[c], 40) << what << " at " << x << "," << y;
    }
  }
}

bool SaveWithVips(const std::vector<uint8_t>& pixels, int width, int height, int bands, const std::string& path) {
  // libvips takes a copy of the pixels here, so the image does not depend on the caller's vector.
  // The byte count has to be width x height x bands.
  VipsImage* image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height, bands,
                                                     VIPS_FORMAT_UCHAR);
  if (image == nullptr) return false;
  // libvips picks the saver by the extension of the path, which is how one helper writes all the
  // formats the tests ask for. The nullptr ends the list of options.
  bool ok = vips_image_write_to_file(image, path.c_str(), nullptr) == 0;
  g_object_unref(image);
  return ok;
}

// A large picture of one colour, made by libvips (quick even in sanitizer builds).
bool SaveUniformJpeg(const std::string& path, int width, int height, std::vector<double> colour, bool progressive) {
  // The three images start as null and the && chain stops at the first step that fails, so the
  // loop below can release exactly those that were made, on success and on failure alike.
  VipsImage *black = nullptr, *coloured = nullptr, *bytes = nullptr;
  std::vector<double> ones(colour.size(), 1.0);
  // A black image times 1 plus the colour gives the uniform picture. vips_linear yields floating
  // point values, so they are cast back to 8 bits before the JPEG saver sees them. The number of
  // bands follows from the length of `colour`.
  bool ok = vips_black(&black, width, height, "bands", static_cast<int>(colour.size()), nullptr) == 0 &&
            vips_linear(black, &coloured, ones.data(), colour.data(), static_cast<int>(colour.size()), nullptr) == 0 &&
            vips_cast_uchar(coloured, &bytes, nullptr) == 0 &&
            vips_jpegsave(bytes, path.c_str(), "interlace", progressive, nullptr) == 0;
  for (VipsImage* image : {black, coloured, bytes}) {
    if (image != nullptr) g_object_unref(image);
  }
  return ok;
}

// Pixels are interleaved, row after row from the top. `alpha` counts for four bands alone; with
// three it is ignored.
std::vector<uint8_t> QuadrantPixels(int width, int height, int bands, uint8_t alpha = 255) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t c = Quadrant(x, y, width, height);
      pixels.insert(pixels.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
      if (bands == 4) pixels.push_back(alpha);
    }
  }
  return pixels;
}

// GoogleTest builds a new fixture object for each test, so each has a dir_ of its own and a "show"
// packed by one test is not seen by the next. libvips, in contrast, is started once for the whole
// suite.
class PackPhotos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("tools_pack_test"), 0); }
  // For command lines, which a shell reads: the path comes back quoted. Calls that open files
  // themselves take dir_ / name without the quotes.
  std::string In(const std::string& name) const { return Quote(dir_ / name); }
  ScratchDir dir_;
};

// The tool is run on the file first, and then JpegOrient is called directly on the same bytes,
// because that call reports which method turned the picture. Since StoredJpeg starts from one
// upright picture, the expected size and colours are the same for all eight values.
TEST_F(PackPhotos, EveryOrientationIsTurnedUprightLosslesslyWhereTheSizeAllows) {
  // 64 x 48 is whole 16-pixel blocks either way round; 60 x 44 is not.
  for (auto [width, height] : {std::pair{64, 48}, std::pair{60, 44}}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      std::string what = std::to_string(width) + "x" + std::to_string(height) + " orientation " +
                         std::to_string(orientation);
      fs::remove_all(dir_ / "in");
      fs::create_directory(dir_ / "in");
      Bytes stored = StoredJpeg(width, height, orientation);
      WriteBytes(dir_ / "in/photo.jpg", stored);
      RunResult run = RunCommand(Pack("-o " + In("show") + " " + In("in")));
      ASSERT_EQ(run.exitCode, 0) << what << ": " << run.err;
      std::vector<PackedPicture> pictures = ReadPictures(dir_ / "show");
      ASSERT_EQ(pictures.size(), 1u) << what;
      ExpectUpright(pictures[0].jpeg, width, height, what);
      // Turning the pixels is half the work: the orientation in the EXIF block has to become 1 as
      // well, or a viewer that honours it would turn the picture a second time.
      PictureMeta meta;
      EXPECT_TRUE(ReadPictureMeta(pictures[0].jpeg.data(), pictures[0].jpeg.size(), &meta)) << what;
      EXPECT_EQ(meta.orientation, 1) << what;
      EXPECT_GT(FindExifSegment(pictures[0].jpeg.data(), pictures[0].jpeg.size()).size, 0u) << what << ": EXIF kept";
      if (orientation == 1) {
        EXPECT_EQ(pictures[0].jpeg, stored) << "an upright picture goes in byte for byte";
      }
      EXPECT_NE(run.err.find(orientation == 1 ? "(0 rotated" : "(1 rotated"), std::string::npos) << run.err;

      std::vector<uint8_t> upright;
      OrientMethod method;
      std::string error;
      // What follows concerns pictures that need turning. For orientation 1 the byte comparison
      // above has already settled that the file is kept.
      if (orientation == 1) continue;
      ASSERT_TRUE(JpegOrient(stored, orientation, 92, true, &upright, &method, &error)) << error;
      // A lossless turn moves whole coefficient blocks, and a partial block at the right or bottom
      // edge cannot be mirrored to the other side. 64 and 48 divide by 16, whereas 60 leaves 12
      // and 44 leaves 12. Orientation 5 is a plain transposition: the right edge becomes the
      // bottom one and partial blocks stay at an end, so it is lossless at any size.
      bool perfect = width % 16 == 0 && height % 16 == 0;
      if (perfect || orientation == 5) EXPECT_EQ(method, OrientMethod::Lossless) << what;
      else EXPECT_EQ(method, OrientMethod::Reencoded) << what;

      RunResult kept = RunCommand(Pack("-o " + In("kept") + " --no-auto-rotate " + In("in")));
      ASSERT_EQ(kept.exitCode, 0) << kept.err;
      // The comparison covers the whole file, so the orientation value stays in it too, and the
      // turning is left to whoever shows the picture.
      EXPECT_EQ(ReadPictures(dir_ / "kept")[0].jpeg, stored) << what << ": --no-auto-rotate keeps the file";
    }
  }
}

TEST_F(PackPhotos, OtherFormatsBecomeJpegWithTransparencyOnTheBackground) {
  struct Case {
    // The leading letters put the folder's name order in step with this table, so pictures[i] can
    // be checked against cases[i].
    const char* file;
    int bands;
  } cases[] = {{"a.png", 4}, {"b.webp", 3}, {"c.heic", 3}, {"d.avif", 3}, {"e.tif", 3}, {"f.gif", 3}, {"g.bmp", 3}};
  fs::create_directory(dir_ / "in");
  for (const Case& c : cases) {
    ASSERT_TRUE(SaveWithVips(QuadrantPixels(64, 48, c.bands), 64, 48, c.bands, dir_ / ("in/" + std::string(c.file))))
        << c.file << ": " << vips_error_buffer();
  }
  // Fully transparent, and named to sort after the seven others, so it is pictures[7] in the show.
  ASSERT_TRUE(SaveWithVips(QuadrantPixels(32, 32, 4, 0), 32, 32, 4, dir_ / "in/h-clear.png"));
  RunResult run = RunCommand(Pack("-o " + In("show") + " --background '#00FF00' --quality 95 " + In("in")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("8 pictures packed (0 rotated, 8 converted, 0 reduced, 0 skipped)"), std::string::npos)
      << run.err;
  std::vector<PackedPicture> pictures = ReadPictures(dir_ / "show");
  ASSERT_EQ(pictures.size(), 8u);
  // The PNG has an alpha band too, but at its default of 255, so its own colours have to come
  // through and none of the green background.
  for (size_t i = 0; i < 7; ++i) ExpectUpright(pictures[i].jpeg, 64, 48, cases[i].file);
  Decoded clear;
  ASSERT_TRUE(DecodeJpeg(pictures[7].jpeg, &clear));
  EXPECT_NEAR(clear.Channel(16, 16, 1), 255, 8) << "a transparent picture shows the background";
  // Red is the channel that decides. Pixel (16, 16) of a 32 x 32 picture is in the white quadrant,
  // whose green is 255 as well; a red of 0 shows that the background has replaced the hidden
  // white.
  EXPECT_NEAR(clear.Channel(16, 16, 2), 0, 8);

  // The name promises a picture and the content is text. Without --keep-going one such file among
  // eight good ones fails the whole pack, and no show is written.
  WriteBytes(dir_ / "in/notes.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  RunResult refused = RunCommand(Pack("-o " + In("bad") + " " + In("in")));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("in/notes.png: no picture loader takes it ("), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(dir_ / "bad"));
}

TEST_F(PackPhotos, ADamagedJpegIsRefusedWithTheSameReasonHoweverItIsNamed) {
  fs::create_directory(dir_ / "in");
  Bytes good = MakeJpeg(64, 64);
  Bytes cut(good.begin(), good.begin() + good.size() * 2 / 3);
  WriteBytes(dir_ / "in/a.jpg", good);
  WriteBytes(dir_ / "in/b-cut.jpg", cut);
  std::string reason = "b-cut.jpg: would not show: the JPEG stream ends early";
  // The same damaged file is reached once through its folder and once by its own path. Both have
  // to fail with the same words and leave no show behind.
  for (const std::string& inputs : {In("in"), In("in/a.jpg") + " " + In("in/b-cut.jpg")}) {
    RunResult run = RunCommand(Pack("-o " + In("show") + " " + inputs));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "show"));
  }
  // With --keep-going the same folder packs: the damaged picture becomes a warning and is counted
  // as skipped, and the exit code is 0.
  RunResult skipped = RunCommand(Pack("-o " + In("show") + " --keep-going " + In("in")));
  ASSERT_EQ(skipped.exitCode, 0) << skipped.err;
  // The / binds tighter than the +, so the folder path is put together first and the warning text
  // and the reason are joined around it.
  EXPECT_NE(skipped.err.find("warning: " + dir_ / "in/" + reason), std::string::npos) << skipped.err;
  EXPECT_NE(skipped.err.find("1 picture packed (0 rotated, 0 converted, 0 reduced, 1 skipped)"), std::string::npos)
      << skipped.err;
}

TEST_F(PackPhotos, MaxSizeReducesOnlyLargerPicturesAndSaysHowMuchTheShowShrank) {
  fs::create_directory(dir_ / "in");
  Bytes small = MakeJpeg(100, 80);
  WriteBytes(dir_ / "in/a-small.jpg", small);
  WriteBytes(dir_ / "in/b-wide.jpg", MakeJpeg(800, 200));
  // Upright this is 120 x 400, stored as 400 x 120, and the box applies to the upright sides: 400
  // / 100 = 4 gives 30 x 100. Fitting the stored sides instead would divide by 400 / 200 = 2 and
  // end at 60 x 200 after the turn, twice the height allowed.
  WriteBytes(dir_ / "in/c-tall.jpg", StoredJpeg(120, 400, 6));
  RunResult run = RunCommand(Pack("-o " + In("show") + " --max-size 200x100 " + In("in")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The counts are not exclusive: c-tall.jpg is both rotated and reduced, and b-wide.jpg is the
  // second reduced one.
  EXPECT_NE(run.err.find("(1 rotated, 0 converted, 2 reduced, 0 skipped)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("% smaller"), std::string::npos) << run.err;
  std::vector<PackedPicture> pictures = ReadPictures(dir_ / "show");
  ASSERT_EQ(pictures.size(), 3u);
  // 100 x 80 is within 200 x 100 on both sides, so the file goes in byte for byte instead of being
  // encoded again.
  EXPECT_EQ(pictures[0].jpeg, small);
  Decoded wide, tall;
  ASSERT_TRUE(DecodeJpeg(pictures[1].jpeg, &wide));
  // 800 / 200 = 4 and 200 / 100 = 2. The larger ratio wins, and dividing both sides by 4 gives 200
  // x 50.
  EXPECT_EQ(wide.width, 200);
  EXPECT_EQ(wide.height, 50);
  ExpectUpright(pictures[2].jpeg, 30, 100, "reduced and turned upright");
}

// --max-size keeps the picture's shape inside a box of another shape: the
// side over the limit decides, whichever side that is, and a picture over
// the limit on no side is left as it was.
TEST_F(PackPhotos, MaxSizeFitsPicturesIntoABoxOfAnotherShape) {
  // The expected sizes follow from the larger of the two ratios, applied to both sides and
  // rounded. 1920 x 1080 in a 1080 x 1920 box is divided by 1920 / 1080, which makes the height
  // 607.5, stored as 608. 1200 x 1600 in 1920 x 1080 is held by its height: 1200 x 1080 / 1600 =
  // 810.
  struct Case {
    const char* what;
    const char* box;
    int width, height;              // the picture
    int packedWidth, packedHeight;  // what the show holds
  } cases[] = {
      {"a 4:3 photo in a 16:9 box, over on its height only", "1600x900", 1600, 1200, 1200, 900},
      {"a 4:3 photo in a 16:9 box, over on both sides", "800x450", 1600, 1200, 600, 450},
      {"a 16:9 picture in a 4:3 box, over on its width only", "1200x900", 1600, 900, 1200, 675},
      {"a portrait photo in a landscape box", "1920x1080", 1200, 1600, 810, 1080},
      {"a landscape picture in a portrait box", "1080x1920", 1920, 1080, 1080, 608},
      {"within the box on both sides", "1600x900", 1500, 800, 1500, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes jpeg = MakeJpeg(c.width, c.height);
    WriteBytes(dir_ / "picture.jpg", jpeg);
    RunResult run = RunCommand(Pack("-o " + In("show") + " --max-size " + c.box + " " + In("picture.jpg")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The width alone tells the cases apart, since each reduced picture in the table also changes
    // its width. A new case has to keep to that.
    const bool reduced = c.packedWidth != c.width;
    EXPECT_NE(run.err.find(reduced ? "0 converted, 1 reduced" : "0 converted, 0 reduced"), std::string::npos)
        << run.err;
    std::vector<PackedPicture> pictures = ReadPictures(dir_ / "show");
    ASSERT_EQ(pictures.size(), 1u);
    Decoded packed;
    ASSERT_TRUE(DecodeJpeg(pictures[0].jpeg, &packed));
    EXPECT_EQ(packed.width, c.packedWidth);
    EXPECT_EQ(packed.height, c.packedHeight);
    if (!reduced) {
      EXPECT_EQ(pictures[0].jpeg, jpeg) << "stored byte for byte";
    }
  }
}

// Captions made from the names files really have, through the whole tool:
// the show holds them in Windows-1252.
TEST_F(PackPhotos, CaptionTemplatesTakeRealFileNamesApart) {
  // The dot in the folder's name is deliberate: for "no-extension", looking for the last dot of
  // the whole path would cut the stem inside "v1.2".
  fs::create_directory(dir_ / "v1.2");
  // The stem ends at the last dot of the file name, so "holiday.2024.jpg" keeps its year and
  // ".leading.jpg" keeps its leading dot. The accented letters are two UTF-8 bytes each here and
  // one byte each in the captions: C3 A9 becomes E9, and C3 A0 becomes E0.
  const char* names[] = {"holiday.2024.jpg", "no-extension", ".leading.jpg", "Caf\xC3\xA9 \xC3\xA0 Paris.jpeg"};
  std::string inputs;
  for (const char* name : names) {
    WriteBytes(dir_ / (std::string("v1.2/") + name), MakeJpeg(16, 16));
    inputs.append(" ").append(In(std::string("v1.2/") + name));
  }
  // With --sort none the show keeps the order of the command line, so the captions can be compared
  // with names[] one after the other. The single quotes keep the shell from taking the | in the
  // template as a pipe.
  RunResult run = RunCommand(Pack("-o " + In("show") + " --sort none --caption '{stem}|{name}|{folder}'" + inputs));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> captions;
  for (const PackedPicture& p : ReadPictures(dir_ / "show")) captions.push_back(p.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"holiday.2024|holiday.2024.jpg|v1.2",
                                                "no-extension|no-extension|v1.2", ".leading|.leading.jpg|v1.2",
                                                "Caf\xE9 \xE0 Paris|Caf\xE9 \xE0 Paris.jpeg|v1.2"}));
}

TEST_F(PackPhotos, SortOrdersAndCaptionTemplatesUseTheirDates) {
  fs::create_directory(dir_ / "trip");
  WriteBytes(dir_ / "trip/a.jpg", WithExif(MakeJpeg(16, 16), 1, "2021:06:03 10:00:00", "Harbour"));
  WriteBytes(dir_ / "trip/b.jpg", WithExif(MakeJpeg(16, 16), 1, "2021:06:01 09:30:00"));
  WriteBytes(dir_ / "trip/c.jpg", WithExif(MakeJpeg(16, 16), 1, "2021:06:02 18:45:00", "Caf\xC3\xA9"));
  // By name the order is a, b, c, by date it is b, c, a, and the command line gives c, a, b. As
  // the three differ, a sort option that had no effect would show in the captions. b.jpg has no
  // description, so its caption ends with the template's space, and the doubled braces stand for
  // single ones.
  struct Case {
    const char* options;
    std::vector<std::string> captions;
  } cases[] = {
      {"--sort name --caption '{n}/{count} {stem}'", {"1/3 a", "2/3 b", "3/3 c"}},
      {"--sort date --caption '{date} {description}'", {"2021-06-01 ", "2021-06-02 Caf\xE9", "2021-06-03 Harbour"}},
      {"--sort none --caption '{folder}/{name} {date:%d.%m. %H:%M} {{x}}'",
       {"trip/c.jpg 02.06. 18:45 {x}", "trip/a.jpg 03.06. 10:00 {x}", "trip/b.jpg 01.06. 09:30 {x}"}},
  };
  for (const Case& c : cases) {
    RunResult run = RunCommand(Pack("-o " + In("show") + " " + c.options + " " + In("trip/c.jpg") + " " +
                                    In("trip/a.jpg") + " " + In("trip/b.jpg")));
    ASSERT_EQ(run.exitCode, 0) << c.options << ": " << run.err;
    std::vector<std::string> captions;
    for (const PackedPicture& p : ReadPictures(dir_ / "show")) captions.push_back(p.caption);
    EXPECT_EQ(captions, c.captions) << c.options;
  }
}

// ---- colour profiles ----

// Colours of photographs, none far from grey: skin, sky, foliage, sand,
// brick, water and greys, each a 16 x 16 patch (whole JPEG blocks).
constexpr int PATCH = 16, PATCHES_ACROSS = 6, PATCHES_DOWN = 4;
// The table runs row by row, six patches across and four down, which makes a picture of 96 x 64
// pixels. PhotoPixels and the screen comparison both rely on this order.
const uint8_t PHOTO_COLOURS[PATCHES_ACROSS * PATCHES_DOWN][3] = {
    {224, 172, 140}, {198, 134, 100}, {141, 85, 61},   {120, 160, 215}, {170, 200, 230}, {80, 110, 160},
    {70, 120, 50},   {120, 150, 70},  {40, 70, 40},    {210, 190, 150}, {180, 150, 110}, {150, 70, 60},
    {60, 120, 140},  {100, 160, 170}, {200, 110, 90},  {230, 210, 120}, {128, 128, 128}, {64, 64, 64},
    {192, 192, 192}, {32, 32, 32},    {235, 235, 235}, {90, 75, 120},   {160, 120, 150}, {110, 100, 80},
};

std::vector<uint8_t> PhotoPixels() {
  const int width = PATCH * PATCHES_ACROSS, height = PATCH * PATCHES_DOWN;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Integer division finds the patch a pixel belongs to. Pixel (20, 40) is in row 40 / 16 = 2
      // and column 20 / 16 = 1, so it takes entry 2 * 6 + 1 = 13, which is {100, 160, 170}.
      const uint8_t* c = PHOTO_COLOURS[(y / PATCH) * PATCHES_ACROSS + x / PATCH];
      rgb.insert(rgb.end(), c, c + 3);
    }
  }
  return rgb;
}

// The photo converted from sRGB into `profile` (a file, or a name libvips
// knows), the profile embedded; saved as `path` by its extension.
bool SaveInProfile(const std::string& profile, const std::string& path, bool keepProfile = true) {
  std::vector<uint8_t> rgb = PhotoPixels();
  VipsImage* image = vips_image_new_from_memory_copy(rgb.data(), rgb.size(), PATCH * PATCHES_ACROSS,
                                                     PATCH * PATCHES_DOWN, 3, VIPS_FORMAT_UCHAR);
  VipsImage* converted = nullptr;
  // The pixels come from memory and carry no profile, so sRGB has to be named as the input.
  // Quality 100 without chroma subsampling keeps the JPEG's own error small against the few steps
  // the test allows, and PNG adds none. "strip" drops the metadata, the profile with it, when
  // keepProfile is false.
  bool ok = image != nullptr &&
            vips_icc_transform(image, &converted, profile.c_str(), "input_profile", "sRGB", "intent",
                               VIPS_INTENT_RELATIVE, nullptr) == 0 &&
            (fs::path(path).extension() == ".png"
                 ? vips_pngsave(converted, path.c_str(), "strip", !keepProfile, nullptr)
                 : vips_jpegsave(converted, path.c_str(), "Q", 100, "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF,
                                 "strip", !keepProfile, nullptr)) == 0;
  for (VipsImage* held : {image, converted}) {
    if (held != nullptr) g_object_unref(held);
  }
  return ok;
}

// Pictures made for wide and other RGB spaces look on the screen as the sRGB
// original does; sRGB and untagged JPEGs, and CMYK ones, go in untouched.
TEST_F(PackPhotos, PicturesInOtherColourSpacesLookAsTheirSrgbOriginal) {
  // Twelve profiles, each saved as JPEG and as PNG, make 24 pictures that need converting.
  const char* profiles[] = {
      "colord/AdobeRGB1998.icc", "colord/ProPhotoRGB.icc",        "colord/WideGamutRGB.icc",
      "colord/BestRGB.icc",      "colord/ECI-RGBv2.icc",          "colord/AppleRGB.icc",
      "colord/ColorMatchRGB.icc", "colord/Rec709.icc",            "colord/BetaRGB.icc",
      "colord/DonRGB4.icc",      "compatibleWithAdobeRGB1998.icc", "LStar-RGB.icc",
  };
  const std::string icc = "/usr/share/color/icc/";
  fs::create_directory(dir_ / "in");
  std::vector<uint8_t> rgb = PhotoPixels();
  JpegEncodeOptions best;
  best.quality = 100;
  // The original is encoded straight from the sRGB pixels, with no profile. It is packed unchanged
  // and its screenshot is what the converted pictures are measured against.
  Bytes original = EncodeJpeg(rgb.data(), PATCH * PATCHES_ACROSS, PATCH * PATCHES_DOWN, 3, best);
  // Last in the show, so that it is shown after the start's help hint is gone.
  WriteBytes(dir_ / "in/c-original.jpg", original);
  // Tagged sRGB in three ways, and CMYK with and without its profile.
  const char* untouched[] = {"a1-srgb-libvips.jpg", "a2-srgb-colord.jpg", "a3-srgb-free.jpg", "a4-cmyk.jpg",
                             "a5-cmyk-untagged.jpg"};
  ASSERT_TRUE(SaveInProfile("sRGB", dir_ / "in/a1-srgb-libvips.jpg")) << vips_error_buffer();
  ASSERT_TRUE(SaveInProfile(icc + "colord/sRGB.icc", dir_ / "in/a2-srgb-colord.jpg")) << vips_error_buffer();
  ASSERT_TRUE(SaveInProfile(icc + "sRGB.icc", dir_ / "in/a3-srgb-free.jpg")) << vips_error_buffer();
  ASSERT_TRUE(SaveInProfile("cmyk", dir_ / "in/a4-cmyk.jpg")) << vips_error_buffer();
  ASSERT_TRUE(SaveInProfile("cmyk", dir_ / "in/a5-cmyk-untagged.jpg", false)) << vips_error_buffer();
  std::vector<std::string> converted;
  for (const char* profile : profiles) {
    ASSERT_TRUE(fs::exists(icc + profile)) << profile << ": scripts/setup installs colord-data and icc-profiles-free";
    // `converted` grows by two for each profile, so halving it counts the profiles: the names run
    // from b10 to b21. Starting at 10 keeps two digits throughout, and .jpg comes before .png in
    // name order just as in the inner loop, so the order in the show matches that of `converted`.
    std::string stem = "b" + std::to_string(converted.size() / 2 + 10) + "-" + fs::path(profile).stem().string();
    for (const char* extension : {".jpg", ".png"}) {
      ASSERT_TRUE(SaveInProfile(icc + profile, dir_ / ("in/" + stem + extension))) << profile << vips_error_buffer();
      converted.push_back(stem + extension);
    }
  }
  RunResult run = RunCommand(Pack("-o " + In("show") + " --quality 100 --delay 1 --no-loop --no-transitions " +
                                  In("in")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find(", " + std::to_string(converted.size()) + " colour-converted to sRGB)"), std::string::npos)
      << run.err;
  std::vector<PackedPicture> pictures = ReadPictures(dir_ / "show");
  // The show's order is 5 untouched pictures, 24 converted ones and the original: first = 5, last
  // = 29, 30 pictures in all. The screenshots further down are numbered in the same way.
  const size_t first = std::size(untouched), last = first + converted.size();
  ASSERT_EQ(pictures.size(), last + 1);
  EXPECT_EQ(pictures[last].jpeg, original);
  for (size_t i = 0; i < std::size(untouched); ++i) {
    EXPECT_EQ(pictures[i].jpeg, ReadBytes(dir_ / ("in/" + std::string(untouched[i])))) << untouched[i];
  }

  // Each picture full screen at its own size, one a second; the help hint
  // of the first five seconds lies over the untouched ones only.
  std::string script;
  // Picture i is on the screen from second i to second i + 1, and the snapshot at 700 ms into its
  // turn stays clear of both changes. The first converted picture, i = 5, is taken at 5700 ms,
  // after the hint's five seconds.
  for (size_t i = 0; i < pictures.size(); ++i) {
    script += std::to_string(700 + 1000 * i) + " snapshot " + (dir_ / ("shot" + std::to_string(i) + ".png")) + "\n";
  }
  WriteBytes(dir_ / "script", Bytes(script.begin(), script.end()));
  // The virtual screen is 96 x 64, the size of the pictures, so no scaling mixes neighbouring
  // patches.
  RunResult play = RunCommand("cd " + Quote(dir_.path()) + " && VORLIX_SCREEN=virtual:" +
                              std::to_string(PATCH * PATCHES_ACROSS) + "x" + std::to_string(PATCH * PATCHES_DOWN) +
                              "x24 VORLIX_SCRIPT=" + In("script") + " timeout 60 ./show");
  // --no-loop lets the show end by itself after about 30 seconds, and it then exits with 1. If the
  // 60 second limit had stopped it, `timeout` would have returned 124.
  EXPECT_EQ(play.exitCode, 1) << play.err;
  Image reference;
  // The screenshot of the original serves as reference rather than the table of colours, so what
  // JPEG coding and the screen do to a colour affects both sides of the comparison.
  ASSERT_TRUE(ReadPng(dir_ / ("shot" + std::to_string(last) + ".png"), reference));
  for (size_t i = 0; i < converted.size(); ++i) {
    Image shot;
    ASSERT_TRUE(ReadPng(dir_ / ("shot" + std::to_string(first + i) + ".png"), shot)) << converted[i];
    int worst = 0;
    for (int patch = 0; patch < PATCHES_ACROSS * PATCHES_DOWN; ++patch) {
      // The middle of each patch is read, away from its neighbours: patch 13 gives x = 1 * 16 + 8
      // = 24 and y = 2 * 16 + 8 = 40. `worst` keeps the largest error over the 24 patches and
      // their three channels.
      int x = (patch % PATCHES_ACROSS) * PATCH + PATCH / 2, y = (patch / PATCHES_ACROSS) * PATCH + PATCH / 2;
      for (int shift : {16, 8, 0}) {
        worst = std::max(worst, std::abs(int((shot.at(x, y) >> shift) & 0xFF) - int((reference.at(x, y) >> shift) & 0xFF)));
      }
    }
    // One 8-bit step of the widest spaces is about two of sRGB, and the picture is encoded twice.
    EXPECT_LE(worst, 5) << converted[i] << ": the largest channel error on the screen";
  }
}

// A trip kept in a folder a year, with notes and a clip beside the photos.
TEST_F(PackPhotos, FoldersAsPeopleKeepThemAndEveryFormatAFolderHolds) {
  fs::create_directories(dir_ / "trip/2021");
  fs::create_directories(dir_ / "trip/2022");
  const char* formats[] = {"a.png", "b.webp", "c.heic", "d.avif", "e.tif", "f.gif", "g.bmp", "h.jxl", "i.jp2",
                           "j.ppm"};
  // Collects the quoted path of each picture in trip/2021, so that the same files can be packed
  // once more by name at the end of the test.
  std::string named;
  for (const char* file : formats) {
    ASSERT_TRUE(SaveWithVips(QuadrantPixels(32, 24, 3), 32, 24, 3, dir_ / ("trip/2021/" + std::string(file))))
        << file << ": " << vips_error_buffer();
    named += " " + In("trip/2021/" + std::string(file));
  }
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='24'><rect width='32' height='24' "
                    "fill='red'/></svg>";
  WriteBytes(dir_ / "trip/2021/m.svg", Bytes(svg.begin(), svg.end()));
  named += " " + In("trip/2021/m.svg");
  // An uncompressed TGA, top row first, which libvips cannot write.
  Bytes tga{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 24, 0, 24, 0x20};
  std::vector<uint8_t> rgb = QuadrantPixels(32, 24, 3);
  // TGA stores a pixel as blue, green, red, so the three bytes are reversed on the way in.
  for (size_t i = 0; i < rgb.size(); i += 3) tga.insert(tga.end(), {rgb[i + 2], rgb[i + 1], rgb[i]});
  WriteBytes(dir_ / "trip/2021/n.tga", tga);
  named += " " + In("trip/2021/n.tga");
  // The ten formats plus the SVG and the TGA, 12 files that all have to be converted.
  const size_t count = std::size(formats) + 2;
  // Written with 10 before 9, and expected with 9 first: numbers in names are compared by value,
  // where plain text order would put "n10" ahead of "n9".
  WriteBytes(dir_ / "trip/2022/n10.jpg", MakeJpeg(16, 16));
  WriteBytes(dir_ / "trip/2022/n9.jpg", MakeJpeg(16, 16));
  WriteBytes(dir_ / "trip/2022/notes.txt", Bytes{'h', 'i'});
  // The head of an MP4 file as a phone writes it.
  Bytes clip{0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'm', 'p', '4', '2', 0, 0, 0, 0, 'm', 'p', '4', '2', 'i', 's', 'o', 'm',
             0, 0, 0, 8, 'f', 'r', 'e', 'e'};
  clip.resize(4096, 0x11);
  WriteBytes(dir_ / "trip/2022/clip.mp4", clip);

  // Without -r the folder itself holds nothing to pack, since its pictures are all one level down.
  // That is an error, and its message names the first sub-folder and counts the rest.
  RunResult flat = RunCommand(Pack("-o " + In("show") + " " + In("trip")));
  EXPECT_EQ(flat.exitCode, 1);
  EXPECT_NE(flat.err.find("no pictures to pack: " + dir_ / "trip/2021 and 1 other sub-folder are, left out without "
                                                        "-r (--recursive)"),
            std::string::npos)
      << flat.err;
  // 14 pictures: the 12 converted ones and two JPEGs. The notes and the clip are skipped and the
  // run still succeeds without --keep-going, unlike a file with a picture's extension that no
  // loader takes.
  RunResult deep = RunCommand(Pack("-o " + In("show") + " -r --verbose --quality 95 " + In("trip")));
  ASSERT_EQ(deep.exitCode, 0) << deep.err;
  EXPECT_NE(deep.err.find(std::to_string(count + 2) + " pictures packed (0 rotated, " + std::to_string(count) +
                          " converted, 0 reduced, 2 skipped)"),
            std::string::npos)
      << deep.err;
  for (const char* file : {"trip/2022/notes.txt", "trip/2022/clip.mp4"}) {
    EXPECT_NE(deep.err.find(dir_ / file + ": skipped, not a picture"), std::string::npos) << deep.err;
  }
  std::vector<PackedPicture> pictures = ReadPictures(dir_ / "show");
  ASSERT_EQ(pictures.size(), count + 2);
  for (size_t i = 0; i < std::size(formats); ++i) {
    // Names in the show are relative to the folder given on the command line, so the year stays in
    // them and "trip" does not.
    EXPECT_EQ(pictures[i].name, "2021/" + std::string(formats[i]));
    ExpectUpright(pictures[i].jpeg, 32, 24, formats[i]);
  }
  // The SVG is at count - 2. It is one plain red and has no quadrants to check, so it is covered
  // by the counts alone.
  ExpectUpright(pictures[count - 1].jpeg, 32, 24, "n.tga");
  EXPECT_EQ(pictures[count].name, "2022/n9.jpg");
  EXPECT_EQ(pictures[count + 1].name, "2022/n10.jpg");
  RunResult quiet = RunCommand(Pack("-o " + In("show") + " -r " + In("trip")));
  EXPECT_EQ(quiet.err.find("not a picture"), std::string::npos) << "only --verbose names them: " << quiet.err;

  // What a folder takes is what the tool takes when each file is named.
  RunResult direct = RunCommand(Pack("-o " + In("show") + named));
  ASSERT_EQ(direct.exitCode, 0) << direct.err;
  EXPECT_NE(direct.err.find(std::to_string(count) + " pictures packed"), std::string::npos) << direct.err;
  // The clip that was skipped inside the folder is an error when it is named itself.
  RunResult video = RunCommand(Pack("-o " + In("show") + " " + In("trip/2022/clip.mp4")));
  EXPECT_EQ(video.exitCode, 1);
  EXPECT_NE(video.err.find("clip.mp4: not a picture (a video?)"), std::string::npos) << video.err;
}

// A camera's stock description is no caption, and a picture without an
// EXIF date is dated by its file, as --sort date does.
TEST_F(PackPhotos, CaptionFieldsLeaveOutCameraBoilerplateAndDateByTheFileWithoutExif) {
  fs::create_directory(dir_ / "in");
  struct Case {
    const char* file;
    const char* description;
    const char* caption;
  } cases[] = {
      {"a.jpg", "OLYMPUS DIGITAL CAMERA         ", "2021-06-01 "},
      {"b.jpg", "SONY DSC", "2021-06-01 "},
      {"c.jpg", "Harbour", "2021-06-01 Harbour"},
      {"d.jpg", "", "2019-03-04 "},
  };
  for (const Case& c : cases) {
    // An empty description also stands for a picture without an EXIF date, so d.jpg has neither
    // and has to fall back on the time of its file.
    std::string date = *c.description ? "2021:06:01 10:00:00" : "";
    WriteBytes(dir_ / ("in/" + std::string(c.file)), WithExif(MakeJpeg(16, 16), 1, date, c.description));
  }
  // Noon, local time, so that no time zone moves it to another day.
  struct tm noon {};
  // tm_year counts from 1900 and tm_mon from 0, so 119, 2 and 4 are 4 March 2019. With tm_isdst at
  // -1, mktime works out for itself whether summer time applies.
  noon.tm_year = 119, noon.tm_mon = 2, noon.tm_mday = 4, noon.tm_hour = 12, noon.tm_isdst = -1;
  // The file clock need not share the epoch of time_t, so the date is not converted directly: the
  // distance from now to that noon, a negative number of seconds, is added to the file clock's own
  // now. Being a second off does no harm at noon.
  fs::last_write_time(dir_ / "in/d.jpg", fs::file_time_type::clock::now() +
                                             std::chrono::seconds(mktime(&noon) - time(nullptr)));
  RunResult run = RunCommand(Pack("-o " + In("show") + " --show-captions --caption '{date} {description}' " + In("in")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<PackedPicture> pictures = ReadPictures(dir_ / "show");
  ASSERT_EQ(pictures.size(), std::size(cases));
  for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i].caption, cases[i].caption) << cases[i].file;
}

// The collection of a phone and a camera: a portrait photo stored sideways,
// a HEIC, a PNG with alpha, a WebP, a truncated JPEG and a 50-megapixel JPEG.
TEST_F(PackPhotos, AMixedCollectionPlaysEveryGoodPictureUpright) {
  fs::create_directory(dir_ / "phone");
  WriteBytes(dir_ / "phone/a-portrait.jpg", StoredJpeg(48, 64, 6));
  ASSERT_TRUE(SaveWithVips(QuadrantPixels(64, 48, 3), 64, 48, 3, dir_ / "phone/b.heic"));
  ASSERT_TRUE(SaveWithVips(QuadrantPixels(64, 48, 4, 200), 64, 48, 4, dir_ / "phone/c.png"));
  ASSERT_TRUE(SaveWithVips(QuadrantPixels(64, 48, 3), 64, 48, 3, dir_ / "phone/d.webp"));
  Bytes cut = MakeJpeg(64, 48);
  cut.resize(cut.size() * 9 / 10);
  WriteBytes(dir_ / "phone/e-cut.jpg", cut);
  ASSERT_TRUE(SaveUniformJpeg(dir_ / "phone/f-huge.jpg", 8192, 6144, {90, 140, 200}, false));
  // --no-hint keeps the help text out of the first screenshot, which is taken 100 ms after the
  // start. --delay 1 brings up the second picture at one second, just before the one at 1100 ms.
  RunResult run = RunCommand(Pack("-o " + In("show") + " --keep-going --max-size 1920x1080 --delay 1 --no-loop "
                                  "--no-transitions --no-hint " + In("phone")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("e-cut.jpg: would not show: the JPEG stream ends early"), std::string::npos) << run.err;
  // a-portrait is rotated, b, c and d are converted, f-huge is reduced and e-cut is skipped.
  EXPECT_NE(run.err.find("5 pictures packed (1 rotated, 3 converted, 1 reduced, 1 skipped)"), std::string::npos)
      << run.err;
  std::vector<PackedPicture> pictures = ReadPictures(dir_ / "show");
  ASSERT_EQ(pictures.size(), 5u);
  Decoded huge;
  // The skipped e-cut.jpg leaves no gap, so the huge picture is number 4. 6144 / 1080 is the
  // larger ratio, and 8192 x 1080 / 6144 = 1440.
  ASSERT_TRUE(DecodeJpeg(pictures[4].jpeg, &huge));
  EXPECT_EQ(huge.width, 1440);
  EXPECT_EQ(huge.height, 1080);

  WriteBytes(dir_ / "script", Bytes{});
  std::string script = "100 snapshot " + (dir_ / "portrait.png") + "\n1100 snapshot " + (dir_ / "heic.png") + "\n";
  WriteBytes(dir_ / "script", Bytes(script.begin(), script.end()));
  RunResult play = RunCommand("cd " + Quote(dir_.path()) + " && VORLIX_SCREEN=virtual:640x480x24 VORLIX_SCRIPT=" +
                              In("script") + " VORLIX_TRACE=" + In("trace") + " timeout 60 ./show");
  EXPECT_EQ(play.exitCode, 1) << play.err;
  Bytes trace = ReadBytes(dir_ / "trace");
  // The trace has to report the same exit status, so the 1 came from the player and not from the
  // shell, which would also fail if the `cd` did.
  EXPECT_NE(std::string(trace.begin(), trace.end()).find("exit 1"), std::string::npos);
  // Fitted to 640 x 480: the portrait is 360 x 480 in the middle, the HEIC fills the screen.
  struct Shot {
    const char* file;
    int left, width;
  } shots[] = {{"portrait.png", 140, 360}, {"heic.png", 0, 640}};
  for (const Shot& shot : shots) {
    Image image;
    ASSERT_TRUE(ReadPng(dir_ / shot.file, image)) << shot.file;
    for (int qy = 0; qy < 2; ++qy) {
      for (int qx = 0; qx < 2; ++qx) {
        // The centres of the quadrants on the screen. The portrait, scaled by 480 / 64 = 7.5,
        // starts at (640 - 360) / 2 = 140, so x is 230 and 410; for the HEIC it is 160 and 480.
        // Both fill the height, so y is 120 and 360.
        int x = shot.left + shot.width / 4 + qx * shot.width / 2, y = 120 + qy * 240;
        // Treated as a 2 x 2 picture, the quadrant's own indexes are the coordinates of its
        // colour.
        uint32_t want = Quadrant(qx, qy, 2, 2), got = image.at(x, y);
        for (int shift : {16, 8, 0}) {
          EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 48) << shot.file << " " << x << "," << y;
        }
      }
    }
  }
}

// 5600 x 5600 in colour: 94 MB of pixels, and as a progressive stream 188 MB
// of coefficients on top, which the player holds while it decodes.
TEST_F(PackPhotos, APictureThatNeedsMuchMemoryIsNamedWithAWayOut) {
  // The two files have the same size and colour and differ in being progressive or not, so the
  // warning can come from the coefficients alone.
  ASSERT_TRUE(SaveUniformJpeg(dir_ / "baseline.jpg", 5600, 5600, {128, 100, 90}, false));
  ASSERT_TRUE(SaveUniformJpeg(dir_ / "bomb.jpg", 5600, 5600, {128, 100, 90}, true));
  RunResult small = RunCommand(Pack("-o " + In("show") + " --no-check " + In("baseline.jpg")));
  ASSERT_EQ(small.exitCode, 0) << small.err;
  EXPECT_EQ(small.err.find("needs"), std::string::npos) << "94 MB is no cause for a word: " << small.err;
  RunResult run = RunCommand(Pack("-o " + In("show") + " --no-check " + In("bomb.jpg")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // 5600 x 5600 x 3 = 94,080,000 bytes of pixels and twice that, 188,160,000, of coefficients make
  // 282,240,000 bytes. Divided by 1,048,576 that is 269, so the message counts in units of
  // 1,048,576 bytes.
  EXPECT_NE(run.err.find("bomb.jpg: needs 269 MB to decode each time it is shown; --max-size"), std::string::npos)
      << run.err;
  // Following the way out that the message offers silences it: the picture in the show is then
  // 1080 x 1080, and what matters is the cost of decoding that one, not the source.
  RunResult reduced = RunCommand(Pack("-o " + In("show") + " --max-size 1920x1080 " + In("bomb.jpg")));
  ASSERT_EQ(reduced.exitCode, 0) << reduced.err;
  EXPECT_EQ(reduced.err.find("needs"), std::string::npos) << reduced.err;
  EXPECT_NE(reduced.err.find("1 reduced"), std::string::npos) << reduced.err;
}

}  // namespace
