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

// Reads the metadata of a picture file of any format the tool takes, whole
// or its first part (a JPEG's up to its first scan is enough). False, with
// `meta` at its defaults, when the metadata cannot be read (the file is of
// no format the reader knows, or it ends inside its metadata).
bool ReadPictureMeta(const uint8_t* data, size_t size, PictureMeta* meta);
// The same from the blocks a picture loader took out of its container: an
// EXIF block (the TIFF header first, or "Exif\0\0" before it) and an XMP
// packet. For HEIC and AVIF, whose items Exiv2 0.27 finds but cannot locate
// in the files libheif writes.
bool ReadMetaBlocks(const uint8_t* exif, size_t exifSize, const std::string& xmp, PictureMeta* meta);

// Sets the orientation tag of a JPEG stream's EXIF block to 1 (upright) in
// place; true when there was one to change.
bool JpegSetUpright(uint8_t* jpeg, size_t size);

// The APP1 EXIF segment of a JPEG stream (marker included), or {0, 0}.
struct Segment {
  size_t offset;
  size_t size;
};
Segment FindExifSegment(const uint8_t* jpeg, size_t size);
