// HEIF, AVIF and JPEG XL share the ISO media file layout with MP4: their
// "ftyp" box names a picture brand, either as the major brand or among the
// compatible ones, and only files without one are taken for videos.
#include "video_signature.h"

#include <cstring>
#include <initializer_list>

namespace {

bool At(const uint8_t* data, size_t size, size_t offset, const char* text, size_t length) {
  return size >= offset + length && memcmp(data + offset, text, length) == 0;
}

bool IsPictureBrand(const uint8_t* brand) {
  for (const char* known : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis", "jxl ",
                            "crx "}) {
    if (memcmp(brand, known, 4) == 0) return true;
  }
  return false;
}

bool IsoMediaVideo(const uint8_t* data, size_t size) {
  if (At(data, size, 4, "ftyp", 4)) {
    size_t box = (size_t{data[0]} << 24) | (size_t{data[1]} << 16) | (size_t{data[2]} << 8) | data[3];
    if (box < 16 || box > size) box = size;
    if (IsPictureBrand(data + 8)) return false;
    for (size_t at = 16; at + 4 <= box; at += 4) {
      if (IsPictureBrand(data + at)) return false;
    }
    return true;
  }
  // QuickTime files from before "ftyp" start with their movie or data box.
  for (const char* box : {"moov", "mdat", "wide", "pnot"}) {
    if (At(data, size, 4, box, 4)) return true;
  }
  return false;
}

bool TransportStream(const uint8_t* data, size_t size) {
  return size >= 3 * 188 && data[0] == 0x47 && data[188] == 0x47 && data[376] == 0x47;
}

}  // namespace

bool LooksLikeVideo(const uint8_t* data, size_t size) {
  static const uint8_t MATROSKA[] = {0x1A, 0x45, 0xDF, 0xA3};
  static const uint8_t ASF[] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11};
  static const uint8_t MPEG_PACK[] = {0x00, 0x00, 0x01, 0xBA};
  static const uint8_t MPEG_SEQUENCE[] = {0x00, 0x00, 0x01, 0xB3};
  auto starts = [&](const uint8_t* magic, size_t length) { return size >= length && memcmp(data, magic, length) == 0; };
  return IsoMediaVideo(data, size) || starts(MATROSKA, 4) || starts(ASF, 8) || starts(MPEG_PACK, 4) ||
         starts(MPEG_SEQUENCE, 4) || (At(data, size, 0, "RIFF", 4) && At(data, size, 8, "AVI ", 4)) ||
         At(data, size, 0, "FLV\x01", 4) || TransportStream(data, size);
}
