// vorlix-pack's own parsing on arbitrary bytes: the metadata as Exiv2 reads
// it for the tool (EXIF, XMP and IPTC of any format), the JPEG segment walk
// and the orientation written back into the stream, the frame header, caption
// templates (the bytes as a template, with the dates and description read
// from them), turning a stream upright, and the whole preparation of one
// picture as the tool does it: turned, or converted through libvips when it
// is no JPEG, then checked with the player's loader.
//
// Pictures whose headers claim more than a few megapixels are not turned or
// converted here: the tool handles them the same way, only slower, and the
// fuzzer would spend its time decoding instead of exploring.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "caption_template.h"
#include "jpeg_orient.h"
#include "picture_convert.h"
#include "picture_meta.h"
#include "picture_prepare.h"

namespace {

constexpr uint64_t MOST_PIXELS = 4u << 20;

// libvips and GLib keep caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libvips.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\n";
}

bool SmallEnough(const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    uint64_t need = JpegDecodeBytes(bytes.data(), bytes.size());
    return need > 0 && need <= MOST_PIXELS * 4;
  }
  int width = 0, height = 0;
  std::string error;
  return ConvertCanLoad(bytes, &error) && ConvertHeaderSize(bytes, &width, &height, &error) &&
         uint64_t(width) * uint64_t(height) <= MOST_PIXELS;
}

// The whole preparation, from a file as the tool reads it.
void Prepare(const std::vector<uint8_t>& bytes, int selector) {
  int fd = memfd_create("fuzz_pack_picture", MFD_CLOEXEC);
  if (fd < 0) return;
  if (write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
    PrepareSettings settings;
    settings.jobs = 1;
    settings.autoRotate = (selector & 1) == 0;
    settings.bottomUp = (selector & 2) != 0;
    if (selector & 4) settings.maxWidth = 64, settings.maxHeight = 48;
    settings.quality = 50;
    std::vector<PreparedPicture> pictures = PreparePictures({"/proc/self/fd/" + std::to_string(fd)}, settings);
    (void)pictures;
  }
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ConvertStart("fuzz_pack_picture");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1 << 20)) return 0;
  const int selector = data[size - 1];
  std::vector<uint8_t> bytes(data, data + size);

  PictureMeta meta;
  ReadPictureMeta(bytes.data(), bytes.size(), &meta);
  std::vector<uint8_t> copy = bytes;
  JpegSetUpright(copy.data(), copy.size());
  Segment exif = FindExifSegment(bytes.data(), bytes.size());
  if (exif.offset + exif.size > bytes.size()) __builtin_trap();

  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (CaptionTemplateValid(text, &error)) {
    CaptionFields fields;
    fields.path = "folder/picture.jpg";
    fields.description = meta.description;
    fields.hasDate = meta.hasDate;
    fields.date = meta.date;
    fields.n = 1;
    fields.count = 2;
    ExpandCaption(text, fields);
  }

  if (!SmallEnough(bytes)) return 0;
  if (bytes[0] == 0xFF && meta.orientation != 1) {
    std::vector<uint8_t> upright;
    OrientMethod method;
    JpegOrient(bytes, 2 + selector % 7, 50, (selector & 8) == 0, &upright, &method, &error);
  }
  Prepare(bytes, selector);
  return 0;
}
