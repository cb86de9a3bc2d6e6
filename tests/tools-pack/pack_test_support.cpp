#include "pack_test_support.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "image/bitmap.h"
#include "image/jpeg_load.h"
#include "payload_reader.h"

// Waiting for each show to reach the disk is the slowest part of a pack and
// no part of what these tests check.
std::string Pack(const std::string& arguments) {
  return "timeout 60 " + Quote(VORLIX_PACK) + " --no-sync " + arguments;
}

std::vector<PackedPicture> ReadPictures(const std::string& path) {
  std::vector<PackedPicture> pictures;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return pictures;
  SlideShow show{};
  int64_t start = static_cast<int64_t>(std::filesystem::file_size(VORLIX_PLAYER));
  if (PayloadRead(&show, file, start, nullptr, nullptr, nullptr) == PAYLOAD_OK) {
    std::vector<uint32_t> offsets;
    for (int32_t i = 0; i < show.entryCount; ++i) offsets.push_back(show.entries[i].recordOffset);
    offsets.push_back(static_cast<uint32_t>(std::filesystem::file_size(path)));
    for (int32_t i = 0; i < show.entryCount; ++i) {
      PackedPicture picture;
      picture.name = show.entries[i].name;
      if (PayloadReadRecord(&show, &show.entries[i]) != PAYLOAD_OK) break;
      picture.caption = show.captionText;
      long at = ftell(file);
      picture.jpeg.resize(offsets[i + 1] - at);
      if (fread(picture.jpeg.data(), 1, picture.jpeg.size(), file) != picture.jpeg.size()) break;
      pictures.push_back(picture);
    }
  }
  PayloadRelease(&show);
  fclose(file);
  return pictures;
}

bool DecodeJpeg(const Bytes& jpeg, Decoded* picture) {
  FILE* stream = fmemopen(const_cast<uint8_t*>(jpeg.data()), jpeg.size(), "rb");
  if (stream == nullptr) return false;
  Bitmap bitmap{};
  bool ok = JpegLoad(stream, &bitmap, 0) == IMG_OK && bitmap.bytesPerPixel == 3;
  fclose(stream);
  if (ok) {
    picture->width = bitmap.width;
    picture->height = bitmap.height;
    picture->bgr.resize(size_t(bitmap.width) * bitmap.height * 3);
    for (int y = 0; y < bitmap.height; ++y) {
      memcpy(&picture->bgr[size_t(y) * bitmap.width * 3], bitmap.pixels + size_t(y) * bitmap.bytesPerLine,
             size_t(bitmap.width) * 3);
    }
  }
  BitmapFree(&bitmap);
  return ok;
}

namespace {

void Put16(Bytes* b, unsigned v) {
  b->push_back(v & 0xFF);
  b->push_back(v >> 8);
}
void Put32(Bytes* b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

}  // namespace

// A little-endian TIFF block: IFD0 with orientation, description and a
// pointer to the EXIF IFD, which holds DateTimeOriginal.
Bytes WithExif(const Bytes& jpeg, int orientation, const std::string& date, const std::string& description) {
  Bytes tiff{'I', 'I', 42, 0};
  Put32(&tiff, 8);
  std::string text = description + '\0';
  std::string when = date + '\0';
  int entries = 2 + (description.empty() ? 0 : 1);
  uint32_t ifd0End = 8 + 2 + 12 * entries + 4;
  uint32_t exifIfd = ifd0End + static_cast<uint32_t>(text.size());
  uint32_t dateAt = exifIfd + 2 + 12 + 4;
  Put16(&tiff, entries);
  Put16(&tiff, 0x0112), Put16(&tiff, 3), Put32(&tiff, 1), Put16(&tiff, orientation), Put16(&tiff, 0);
  if (!description.empty()) Put16(&tiff, 0x010E), Put16(&tiff, 2), Put32(&tiff, text.size()), Put32(&tiff, ifd0End);
  Put16(&tiff, 0x8769), Put16(&tiff, 4), Put32(&tiff, 1), Put32(&tiff, exifIfd);
  Put32(&tiff, 0);
  tiff.insert(tiff.end(), text.begin(), text.end());
  Put16(&tiff, date.empty() ? 0 : 1);
  if (!date.empty()) Put16(&tiff, 0x9003), Put16(&tiff, 2), Put32(&tiff, when.size()), Put32(&tiff, dateAt);
  Put32(&tiff, 0);
  tiff.insert(tiff.end(), when.begin(), when.end());
  Bytes segment{0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  size_t length = segment.size() - 2;
  segment[2] = static_cast<uint8_t>(length >> 8);
  segment[3] = static_cast<uint8_t>(length);
  Bytes out = segment;
  out.insert(out.begin(), jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// Headers of 512 bytes and one section of 512.
Bytes SmallestPe() {
  Bytes pe(1024, 0);
  pe[0] = 'M', pe[1] = 'Z', pe[0x3C] = 0x40;
  memcpy(&pe[0x40], "PE\0\0", 4);
  pe[0x44] = 0x4C, pe[0x45] = 0x01;     // i386
  pe[0x46] = 1;                          // one section
  pe[0x54] = 0xE0;                       // optional header size
  size_t optional = 0x58;
  pe[optional] = 0x0B, pe[optional + 1] = 0x01;
  pe[optional + 60 + 1] = 0x02;          // SizeOfHeaders 0x200
  size_t section = optional + 0xE0;
  memcpy(&pe[section], ".text", 5);
  pe[section + 16 + 1] = 0x02;           // SizeOfRawData 0x200
  pe[section + 20 + 1] = 0x02;           // PointerToRawData 0x200
  return pe;
}

// The leaks of the libraries under these tests (x265 under libvips's HEIC
// encoder, GLib) are named in the platform's one suppression list, which
// comes in with the music graph the looping tests play on.
