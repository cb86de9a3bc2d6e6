// What a picture says about itself, for turning it upright, sorting by date
// and filling caption templates: the EXIF orientation, DateTimeOriginal and
// ImageDescription, XMP's dc:title and the IPTC caption.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

struct PictureMeta {
  int orientation = 1;      // EXIF 1..8; 1 when absent or out of range
  bool hasDate = false;
  struct tm date {};        // DateTimeOriginal (or DateTime), local time as recorded
  std::string description;  // UTF-8 as far as the source says; empty when none
};

// Reads the metadata segments of a JPEG stream (APP1 EXIF and XMP, APP13 IPTC).
PictureMeta ReadJpegMeta(const uint8_t* jpeg, size_t size);

// Reads an EXIF block (starting "Exif\0\0" or with the TIFF header) into `meta`.
void ReadExifBlock(const uint8_t* data, size_t size, PictureMeta* meta);

// Sets the orientation tag of a JPEG stream's EXIF block to 1 (upright) in
// place; true when there was one to change.
bool JpegSetUpright(uint8_t* jpeg, size_t size);

// The APP1 EXIF segment of a JPEG stream (marker included), or {0, 0}.
struct Segment {
  size_t offset;
  size_t size;
};
Segment FindExifSegment(const uint8_t* jpeg, size_t size);
