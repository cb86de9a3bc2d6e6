// Pictures whose colours reach beyond sRGB: phone pictures in HEIF and AVIF
// that state Display P3 by nclx codes, not by an ICC profile, and a JPEG
// tagged ProPhoto. The pictures are made here with libheif and libvips; the
// colours they should show are worked out from the primaries (an
// independent statement of the conversion: RGB to XYZ matrices from the
// chromaticities, sRGB's curve), and colours beyond sRGB should come out at
// the nearest edge of sRGB, never wrapped round to the other end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <libheif/heif.h>
#include <vips/vips.h>

#include "pack_test_support.h"

namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;

Vec Times(const Mat& m, const Vec& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

Mat Times(const Mat& a, const Mat& b) {
  Mat m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return m;
}

Mat Inverse(const Mat& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Mat r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
      r[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
    }
  }
  return r;
}

// Linear RGB to XYZ for primaries and white given as (x, y).
Mat RgbToXyz(const double (&xy)[4][2]) {
  Mat primaries{};
  for (int c = 0; c < 3; ++c) {
    const double x = xy[c][0], y = xy[c][1];
    primaries[0][c] = x / y, primaries[1][c] = 1, primaries[2][c] = (1 - x - y) / y;
  }
  const Vec white{xy[3][0] / xy[3][1], 1, (1 - xy[3][0] - xy[3][1]) / xy[3][1]};
  const Vec scale = Times(Inverse(primaries), white);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) primaries[r][c] *= scale[c];
  return primaries;
}

constexpr double SRGB_XY[4][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.3127, 0.3290}};
constexpr double P3_XY[4][2] = {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.3127, 0.3290}};

double ToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double FromLinear(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

using Rgb = std::array<int, 3>;

// An 8-bit colour of one space (sRGB's curve, as Display P3 has) in another,
// beyond its edges clipped to them.
Rgb Convert(const Rgb& c, const Mat& from) {
  Vec linear{ToLinear(c[0] / 255.0), ToLinear(c[1] / 255.0), ToLinear(c[2] / 255.0)};
  Vec out = Times(from, linear);
  return {int(std::lround(255 * FromLinear(out[0]))), int(std::lround(255 * FromLinear(out[1]))),
          int(std::lround(255 * FromLinear(out[2])))};
}

constexpr int PATCH = 16;

struct Patch {
  Rgb colour;  // as stored in the picture's own space
  Rgb shown;   // as sRGB should show it
};

heif_error Append(heif_context*, const void* data, size_t size, void* out) {
  auto* bytes = static_cast<Bytes*>(out);
  bytes->insert(bytes->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

// A row of patches as HEIF (HEVC) or AVIF that states its colours by nclx
// only, as phones write them; empty when libheif cannot write it.
Bytes NclxPicture(heif_compression_format compression, const std::vector<Patch>& patches, int primaries) {
  const int width = PATCH * int(patches.size()), height = PATCH;
  heif_image* image = nullptr;
  if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code != 0) return {};
  heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) plane[y * stride + 3 * x + c] = uint8_t(patches[x / PATCH].colour[c]);
  heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
  heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(primaries));
  heif_nclx_color_profile_set_transfer_characteristics(nclx, heif_transfer_characteristic_IEC_61966_2_1);
  heif_nclx_color_profile_set_matrix_coefficients(nclx, heif_matrix_coefficients_ITU_R_BT_601_6);
  nclx->full_range_flag = 1;
  heif_image_set_nclx_color_profile(image, nclx);
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  Bytes out;
  if (heif_context_get_encoder_for_format(context, compression, &encoder).code == 0) {
    heif_encoder_set_lossy_quality(encoder, 100);
    heif_encoder_set_parameter(encoder, "chroma", "444");
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->output_nclx_profile = nclx;
    options->macOS_compatibility_workaround_no_nclx_profile = 0;  // keep the colr box
    heif_writer writer{1, Append};
    if (heif_context_encode_image(context, image, encoder, options, nullptr).code != 0 ||
        heif_context_write(context, &writer, &out).code != 0) {
      out.clear();
    }
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
  }
  heif_context_free(context);
  heif_nclx_color_profile_free(nclx);
  heif_image_release(image);
  return out;
}

// A row of patches as a JPEG whose samples mean the colours of `profile`.
bool TaggedJpeg(const std::vector<Patch>& patches, const std::string& profile, const std::string& path) {
  const int width = PATCH * int(patches.size()), height = PATCH;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) rgb.push_back(uint8_t(patches[x / PATCH].colour[c]));
  VipsImage* image = vips_image_new_from_memory_copy(rgb.data(), rgb.size(), width, height, 3, VIPS_FORMAT_UCHAR);
  Bytes icc = ReadBytes(profile);
  if (image == nullptr || icc.empty()) return false;
  vips_image_set_blob_copy(image, VIPS_META_ICC_NAME, icc.data(), icc.size());
  bool ok = vips_jpegsave(image, path.c_str(), "Q", 100, "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF, nullptr) == 0;
  g_object_unref(image);
  return ok;
}

class PackWideColour : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(VIPS_INIT("pack-wide-colour-test"), 0); }
  std::string In(const std::string& name) const { return Quote(dir_ / name); }

  // Packs `name` alone, and returns its picture as the player decodes it.
  bool PackOne(const std::string& name, Decoded* shown, std::string* summary) {
    RunResult run = RunCommand(Pack("-o " + In("show") + " --quality 100 " + In(name)));
    *summary = run.err;
    if (run.exitCode != 0) return false;
    std::vector<PackedPicture> pictures = ReadPictures(dir_ / "show");
    return pictures.size() == 1 && DecodeJpeg(pictures[0].jpeg, shown);
  }

  // The largest channel error of each patch's middle against what it should show.
  static int Worst(const Decoded& shown, const std::vector<Patch>& patches, size_t* at) {
    int worst = 0;
    for (size_t i = 0; i < patches.size(); ++i) {
      const int x = int(i) * PATCH + PATCH / 2, y = PATCH / 2;
      for (int c = 0; c < 3; ++c) {
        const int error = std::abs(shown.Channel(x, y, 2 - c) - patches[i].shown[c]);
        if (error > worst) worst = error, *at = i;
      }
    }
    return worst;
  }

  ScratchDir dir_;
};

// Colours of photographs, and the pure primaries and secondaries of
// Display P3, which lie beyond sRGB.
std::vector<Patch> DisplayP3Patches() {
  const Mat p3ToXyz = RgbToXyz(P3_XY), srgbToXyz = RgbToXyz(SRGB_XY);
  const Mat fromSrgb = Times(Inverse(p3ToXyz), srgbToXyz), toSrgb = Times(Inverse(srgbToXyz), p3ToXyz);
  std::vector<Patch> patches;
  for (Rgb photo : {Rgb{224, 172, 140}, Rgb{120, 160, 215}, Rgb{70, 120, 50}, Rgb{200, 110, 90}, Rgb{128, 128, 128},
                    Rgb{235, 235, 235}}) {
    const Rgb stored = Convert(photo, fromSrgb);
    patches.push_back({stored, Convert(stored, toSrgb)});
  }
  for (Rgb pure : {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}, Rgb{255, 255, 0}, Rgb{0, 255, 255},
                   Rgb{255, 0, 255}}) {
    patches.push_back({pure, Convert(pure, toSrgb)});
  }
  return patches;
}

TEST_F(PackWideColour, HeifAndAvifThatStateDisplayP3ByNclxShowItsColoursInSrgb) {
  const std::vector<Patch> p3 = DisplayP3Patches();
  std::vector<Patch> asStored;
  for (const Patch& patch : p3) asStored.push_back({patch.colour, patch.colour});
  struct Case {
    const char* name;
    heif_compression_format compression;
    int primaries;
    const std::vector<Patch>* expected;
    bool converted;
  } cases[] = {
      {"phone.heic", heif_compression_HEVC, heif_color_primaries_SMPTE_EG_432_1, &p3, true},
      {"phone.avif", heif_compression_AV1, heif_color_primaries_SMPTE_EG_432_1, &p3, true},
      // nclx that states sRGB itself: the samples go in as they are.
      {"plain.heic", heif_compression_HEVC, heif_color_primaries_ITU_R_BT_709_5, &asStored, false},
      {"plain.avif", heif_compression_AV1, heif_color_primaries_ITU_R_BT_709_5, &asStored, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes picture = NclxPicture(c.compression, p3, c.primaries);
    ASSERT_FALSE(picture.empty()) << "libheif cannot write it";
    WriteBytes(dir_ / c.name, picture);
    Decoded shown;
    std::string summary;
    ASSERT_TRUE(PackOne(c.name, &shown, &summary)) << summary;
    EXPECT_EQ(summary.find("1 colour-converted to sRGB") != std::string::npos, c.converted) << summary;
    size_t at = 0;
    // Two lossy encodings (the picture's own, then the show's JPEG) of flat patches.
    EXPECT_LE(Worst(shown, *c.expected, &at), 4)
        << "patch " << at << " stored as " << p3[at].colour[0] << "," << p3[at].colour[1] << "," << p3[at].colour[2];
  }
}

// ProPhoto's primaries lie far beyond sRGB (its green and blue beyond what
// the eye sees): pure ones come out clipped to the edge of sRGB, their own
// channel full and the others empty, not wrapped round.
TEST_F(PackWideColour, ProPhotoPrimariesComeOutAtTheEdgeOfSrgb) {
  const std::string profile = "/usr/share/color/icc/colord/ProPhotoRGB.icc";
  const std::vector<Patch> patches = {
      {{255, 0, 0}, {255, 0, 0}}, {{0, 255, 0}, {0, 255, 0}}, {{0, 0, 255}, {0, 0, 255}},
      {{255, 255, 255}, {255, 255, 255}}, {{0, 0, 0}, {0, 0, 0}},
  };
  ASSERT_TRUE(TaggedJpeg(patches, profile, dir_ / "prophoto.jpg")) << profile << ": " << vips_error_buffer();
  Decoded shown;
  std::string summary;
  ASSERT_TRUE(PackOne("prophoto.jpg", &shown, &summary)) << summary;
  EXPECT_NE(summary.find("1 colour-converted to sRGB"), std::string::npos) << summary;
  for (size_t i = 0; i < patches.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      const int got = shown.Channel(int(i) * PATCH + PATCH / 2, PATCH / 2, 2 - c);
      const int want = patches[i].shown[c];
      EXPECT_NEAR(got, want, 6) << "patch " << i << " channel " << c;
    }
  }
}

}  // namespace
