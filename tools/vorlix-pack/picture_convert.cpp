// vips_thumbnail does the loading (the first page or frame), the turn by the
// EXIF orientation, the shrink-on-load for JPEG and WebP and the colour
// import in one pass; a box of VIPS_MAX_COORD with VIPS_SIZE_DOWN leaves a
// picture that fits at its own size. Each call runs single-threaded inside
// libvips, since the tool already works on one picture per core, and the
// operation cache is off: no picture is seen twice. Loaders stop at damage
// instead of making up what is missing: at an error or a cut for other
// formats, at any warning for JPEG, as the tool's own check of JPEG streams.
#include "picture_convert.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vips/vips.h>

#include "colour_profile.h"
#include "nclx_profile.h"
#include "image/jpeg_load.h"

namespace {

// libvips keeps one error buffer for the process; the lock keeps one
// picture's reason from picking up another's.
std::mutex g_errorLock;

std::string TakeError(const char* fallback) {
  std::lock_guard<std::mutex> lock(g_errorLock);
  std::string text = vips_error_buffer();
  vips_error_clear();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  size_t newline = text.find('\n');
  if (newline != std::string::npos) text = text.substr(0, newline);
  return text.empty() ? fallback : text;
}

struct Unref {
  VipsImage* image = nullptr;
  ~Unref() {
    if (image != nullptr) g_object_unref(image);
  }
  // Replaces the held image by `next`, the result of an operation on it.
  void Swap(VipsImage* next) {
    if (image != nullptr) g_object_unref(image);
    image = next;
  }
};

// From the file, or where Exiv2 cannot read it, from the blocks libvips' loader found.
void ReadMeta(const std::vector<uint8_t>& bytes, VipsImage* image, PictureMeta* meta) {
  if (!ReadPictureMeta(bytes.data(), bytes.size(), meta) ||
      (meta->description.empty() && !meta->hasDate && meta->orientation == 1)) {
    const void* exif = nullptr;
    const void* xmp = nullptr;
    size_t exifSize = 0, xmpSize = 0;
    if (vips_image_get_typeof(image, VIPS_META_EXIF_NAME) == 0 ||
        vips_image_get_blob(image, VIPS_META_EXIF_NAME, &exif, &exifSize) != 0)
      exifSize = 0;
    if (vips_image_get_typeof(image, VIPS_META_XMP_NAME) == 0 ||
        vips_image_get_blob(image, VIPS_META_XMP_NAME, &xmp, &xmpSize) != 0)
      xmpSize = 0;
    if (exifSize > 0 || xmpSize > 0) {
      ReadMetaBlocks(static_cast<const uint8_t*>(exif), exifSize,
                     xmpSize > 0 ? std::string(static_cast<const char*>(xmp), xmpSize) : std::string(), meta);
    }
  }
  // The loader has read the orientation already, from wherever the format keeps it.
  if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) != 0) {
    int orientation = vips_image_get_orientation(image);
    if (orientation >= 1 && orientation <= 8) meta->orientation = orientation;
  }
}

// The first failure of a loader while rows are read on libvips' own worker
// threads may be lost (a cut-short PNG then comes out with black rows), so
// the finished picture is read here, row band by row band, in this thread,
// where every failure of every step before it comes back; the encoder then
// works from memory. The pixels are the reduced picture's, not the source's.
bool Materialise(Unref* image, std::string* error) {
  VipsImage* in = image->image;
  const int width = vips_image_get_width(in), height = vips_image_get_height(in);
  const size_t line = VIPS_IMAGE_SIZEOF_LINE(in);
  std::vector<uint8_t> pixels(line * static_cast<size_t>(height));
  VipsRegion* region = vips_region_new(in);
  constexpr int BAND = 64;
  for (int y = 0; y < height; y += BAND) {
    VipsRect rows{0, y, width, std::min(BAND, height - y)};
    if (vips_region_prepare(region, &rows) != 0) {
      g_object_unref(region);
      *error = "damaged or cut short (" + TakeError("its rows cannot be read") + ")";
      return false;
    }
    for (int i = 0; i < rows.height; ++i) {
      memcpy(&pixels[line * static_cast<size_t>(y + i)], VIPS_REGION_ADDR(region, 0, y + i), line);
    }
  }
  g_object_unref(region);
  VipsImage* copy = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height,
                                                    vips_image_get_bands(in), vips_image_get_format(in));
  if (copy == nullptr) {
    *error = TakeError("out of memory");
    return false;
  }
  image->Swap(copy);
  return true;
}

// A HEIF or AVIF picture that states its colours by nclx, which libvips'
// loader passes over, gets the profile those colours make embedded, so
// that it is converted as a picture that embeds one is.
bool EmbedNclxProfile(Unref* image, const std::vector<uint8_t>& bytes, std::string* error) {
  if (vips_image_get_typeof(image->image, VIPS_META_ICC_NAME) != 0) return true;
  std::vector<uint8_t> icc;
  if (NclxIccProfile(bytes.data(), bytes.size(), &icc) != NclxVerdict::Profile) return true;
  VipsImage* next = nullptr;
  if (vips_copy(image->image, &next, nullptr) != 0) {
    *error = TakeError("cannot read the picture's colours");
    return false;
  }
  vips_image_set_blob_copy(next, VIPS_META_ICC_NAME, icc.data(), icc.size());
  image->Swap(next);
  return true;
}

// A picture made for another RGB space (Adobe RGB, ProPhoto, Display P3) is
// converted from its embedded profile to sRGB, with the perceptual intent,
// which maps colours outside sRGB into it rather than cutting them off; an
// sRGB picture, an untagged one and grey or CMYK ones (which the loader
// imports itself) keep their samples.
bool ToSrgb(Unref* image, bool* converted, std::string* error) {
  const void* icc = nullptr;
  size_t size = 0;
  *converted = false;
  if (vips_image_get_typeof(image->image, VIPS_META_ICC_NAME) == 0 ||
      vips_image_get_blob(image->image, VIPS_META_ICC_NAME, &icc, &size) != 0 ||
      JudgeProfile(static_cast<const uint8_t*>(icc), size) != ProfileVerdict::OtherRgb ||
      vips_image_get_bands(image->image) - (vips_image_hasalpha(image->image) ? 1 : 0) != 3) {
    return true;
  }
  VipsImage* next = nullptr;
  if (vips_icc_transform(image->image, &next, "sRGB", "embedded", TRUE, "intent", VIPS_INTENT_PERCEPTUAL, nullptr) !=
      0) {
    *error = TakeError("cannot convert the picture's colour profile to sRGB");
    return false;
  }
  image->Swap(next);
  *converted = true;
  return true;
}

// Loaders warn on stderr about things that change nothing for the show
// (a colour profile they ignore); what matters comes back as an error.
void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

// Starting libvips costs a noticeable moment, so a show of JPEG files that
// need nothing never pays it.
bool ConvertStart(const char* program) {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [&] {
    if (VIPS_INIT(program) != 0) return;
    g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE), Quiet, nullptr);
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    started = true;
  });
  return started;
}

bool ConvertCanLoad(const std::vector<uint8_t>& bytes, std::string* error) {
  if (!ConvertStart("vorlix-pack")) {
    *error = "the picture converter (libvips) cannot start";
    return false;
  }
  if (vips_foreign_find_load_buffer(bytes.data(), bytes.size()) != nullptr) return true;
  *error = "no picture loader takes it (" + TakeError("unknown format") + ")";
  return false;
}

bool ConvertHeaderSize(const std::vector<uint8_t>& bytes, int* width, int* height, std::string* error) {
  VipsImage* image = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr);
  if (image == nullptr) {
    *error = TakeError("cannot read the picture's header");
    return false;
  }
  *width = vips_image_get_width(image);
  *height = vips_image_get_height(image);
  g_object_unref(image);
  return true;
}

bool ConvertToJpeg(const std::vector<uint8_t>& bytes, const ConvertRequest& request, ConvertResult* result,
                   std::string* error) {
  if (!ConvertStart("vorlix-pack")) {
    *error = "the picture converter (libvips) cannot start";
    return false;
  }
  Unref source;
  source.image = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr);
  if (source.image == nullptr) {
    *error = TakeError("cannot read the picture");
    return false;
  }
  result->sourceWidth = vips_image_get_width(source.image);
  result->sourceHeight = vips_image_get_height(source.image);
  // Checked from the header, before a pixel is decoded: the loader holds the
  // whole picture to turn it, as the player would to show it. (A JPEG is
  // decoded reduced; the caller judges it.)
  const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
  const uint64_t decodeBytes = static_cast<uint64_t>(result->sourceWidth) *
                               static_cast<uint64_t>(result->sourceHeight) *
                               static_cast<uint64_t>(VIPS_IMAGE_SIZEOF_PEL(source.image));
  if (!jpeg && decodeBytes > JPEG_MAX_DECODE_BYTES) {
    *error = "too large to convert: decoding its " + std::to_string(result->sourceWidth) + "x" +
             std::to_string(result->sourceHeight) + " pixels needs " + std::to_string(decodeBytes >> 20) +
             " MB, more than the " + std::to_string(JPEG_MAX_DECODE_BYTES >> 20) +
             " MB the player allows for one picture";
    return false;
  }
  ReadMeta(bytes, source.image, &result->meta);
  int boxWidth = request.maxWidth > 0 ? request.maxWidth : VIPS_MAX_COORD;
  int boxHeight = request.maxHeight > 0 ? request.maxHeight : VIPS_MAX_COORD;
  Unref image;
  if (vips_thumbnail_buffer(const_cast<uint8_t*>(bytes.data()), bytes.size(), &image.image, boxWidth, "height",
                            boxHeight, "size", VIPS_SIZE_DOWN, "no_rotate", !request.autoRotate, "option_string",
                            jpeg ? "[fail_on=warning]" : "[fail_on=error]", nullptr) != 0) {
    *error = TakeError("cannot convert the picture");
    return false;
  }
  bool swapped = request.autoRotate && result->meta.orientation >= 5;
  int uprightWidth = swapped ? result->sourceHeight : result->sourceWidth;
  result->rotated = request.autoRotate && result->meta.orientation != 1;
  int uprightHeight = swapped ? result->sourceWidth : result->sourceHeight;
  result->reduced = vips_image_get_width(image.image) < uprightWidth || vips_image_get_height(image.image) < uprightHeight;
  if (!EmbedNclxProfile(&image, bytes, error) || !ToSrgb(&image, &result->colourConverted, error)) return false;
  VipsImage* next = nullptr;
  bool grey = vips_image_get_bands(image.image) - (vips_image_hasalpha(image.image) ? 1 : 0) == 1;
  VipsInterpretation target = grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
  if (vips_colourspace(image.image, &next, target, nullptr) != 0) {
    *error = TakeError("cannot convert the picture's colours");
    return false;
  }
  image.Swap(next);
  if (vips_image_hasalpha(image.image)) {
    double r = request.background & 0xFF, g = (request.background >> 8) & 0xFF, b = (request.background >> 16) & 0xFF;
    double grey_level = 0.299 * r + 0.587 * g + 0.114 * b;
    VipsArrayDouble* colour = grey ? vips_array_double_newv(1, grey_level) : vips_array_double_newv(3, r, g, b);
    int failed = vips_flatten(image.image, &next, "background", colour, nullptr);
    vips_area_unref(VIPS_AREA(colour));
    if (failed != 0) {
      *error = TakeError("cannot flatten the picture's transparency");
      return false;
    }
    image.Swap(next);
  }
  if (vips_cast_uchar(image.image, &next, nullptr) != 0) {
    *error = TakeError("cannot convert the picture's samples");
    return false;
  }
  image.Swap(next);
  if (!Materialise(&image, error)) return false;
  void* out = nullptr;
  size_t size = 0;
  VipsForeignSubsample subsample = request.chroma == 1   ? VIPS_FOREIGN_SUBSAMPLE_OFF
                                   : request.chroma == 2 ? VIPS_FOREIGN_SUBSAMPLE_ON
                                                         : VIPS_FOREIGN_SUBSAMPLE_AUTO;
  if (vips_jpegsave_buffer(image.image, &out, &size, "Q", request.quality, "strip", TRUE, "subsample_mode", subsample,
                           "optimize_coding", TRUE, nullptr) != 0) {
    *error = TakeError("cannot encode the picture as JPEG");
    return false;
  }
  result->jpeg.assign(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + size);
  g_free(out);
  return true;
}
