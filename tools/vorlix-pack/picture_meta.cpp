// libexif reads the EXIF block. XMP and IPTC carry the other titles people
// set; only the first dc:title alternative and the IPTC caption dataset
// (2:120) are needed, so they are found by hand. Writing the orientation
// walks the first IFD directly: libexif would rebuild the whole block.
#include "picture_meta.h"

#include <cstring>
#include <libexif/exif-data.h>
#include <vector>

namespace {

// Calls `visit(code, body, length)` for each marker segment before the first scan.
template <typename Visit>
void ForEachSegment(const uint8_t* jpeg, size_t size, Visit visit) {
  if (size < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return;
  size_t at = 2;
  while (at + 4 <= size) {
    if (jpeg[at] != 0xFF) return;
    uint8_t code = jpeg[at + 1];
    if (code == 0xFF) {
      ++at;
      continue;
    }
    if (code == 0xDA || code == 0xD9) return;
    size_t length = static_cast<size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3];
    if (length < 2 || at + 2 + length > size) return;
    if (!visit(code, at, jpeg + at + 4, length - 2)) return;
    at += 2 + length;
  }
}

std::string XmpTitle(const char* data, size_t size) {
  std::string xmp(data, size);
  size_t title = xmp.find("<dc:title");
  if (title == std::string::npos) return "";
  size_t item = xmp.find("<rdf:li", title);
  size_t open = item == std::string::npos ? item : xmp.find('>', item);
  size_t close = open == std::string::npos ? open : xmp.find("</rdf:li>", open);
  if (close == std::string::npos) return "";
  std::string text = xmp.substr(open + 1, close - open - 1);
  static const struct { const char* entity; char c; } entities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
  for (const auto& e : entities) {
    for (size_t at; (at = text.find(e.entity)) != std::string::npos;) text.replace(at, strlen(e.entity), 1, e.c);
  }
  return text;
}

// Photoshop image resources: "8BIM", id, padded Pascal name, size, data.
std::string IptcCaption(const uint8_t* data, size_t size) {
  const char header[] = "Photoshop 3.0";
  if (size < sizeof header || memcmp(data, header, sizeof header) != 0) return "";
  size_t at = sizeof header;
  while (at + 12 <= size && memcmp(data + at, "8BIM", 4) == 0) {
    unsigned id = data[at + 4] << 8 | data[at + 5];
    size_t nameLength = data[at + 6];
    size_t name = (nameLength + 2) & ~size_t{1};
    if (at + 6 + name + 4 > size) return "";
    const uint8_t* s = data + at + 6 + name;
    size_t length = static_cast<size_t>(s[0]) << 24 | s[1] << 16 | s[2] << 8 | s[3];
    const uint8_t* body = s + 4;
    if (length > size - (body - data)) return "";
    if (id == 0x0404) {
      for (size_t i = 0; i + 5 <= length;) {
        if (body[i] != 0x1C) break;
        size_t n = static_cast<size_t>(body[i + 3]) << 8 | body[i + 4];
        if (i + 5 + n > length) break;
        if (body[i + 1] == 2 && body[i + 2] == 120) return std::string(reinterpret_cast<const char*>(body + i + 5), n);
        i += 5 + n;
      }
    }
    at = static_cast<size_t>(body - data) + ((length + 1) & ~size_t{1});
  }
  return "";
}

std::string AsciiEntry(ExifData* data, ExifTag tag) {
  ExifEntry* entry = exif_data_get_entry(data, tag);
  if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->size == 0) return "";
  std::string text(reinterpret_cast<const char*>(entry->data), entry->size);
  text = text.substr(0, text.find('\0'));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool ParseExifDate(const std::string& text, struct tm* date) {
  struct tm t {};
  if (sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
             &t.tm_sec) != 6 || t.tm_year < 1 || t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 || t.tm_mday > 31) {
    return false;
  }
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  t.tm_isdst = -1;
  struct tm copy = t;
  timegm(&copy);  // fills the weekday and day of the year for strftime
  t.tm_wday = copy.tm_wday;
  t.tm_yday = copy.tm_yday;
  *date = t;
  return true;
}

}  // namespace

void ReadExifBlock(const uint8_t* data, size_t size, PictureMeta* meta) {
  // PNG and WebP keep the TIFF block bare; libexif reads it after the header JPEG puts before it.
  std::vector<uint8_t> withHeader;
  if (size >= 4 && (memcmp(data, "II*\0", 4) == 0 || memcmp(data, "MM\0*", 4) == 0)) {
    withHeader.assign({'E', 'x', 'i', 'f', 0, 0});
    withHeader.insert(withHeader.end(), data, data + size);
    data = withHeader.data();
    size = withHeader.size();
  }
  ExifData* exif = exif_data_new_from_data(data, static_cast<unsigned>(size));
  if (exif == nullptr) return;
  ExifEntry* orientation = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION);
  if (orientation != nullptr && orientation->format == EXIF_FORMAT_SHORT && orientation->size >= 2) {
    int value = exif_get_short(orientation->data, exif_data_get_byte_order(exif));
    if (value >= 1 && value <= 8) meta->orientation = value;
  }
  std::string date = AsciiEntry(exif, EXIF_TAG_DATE_TIME_ORIGINAL);
  if (date.empty()) date = AsciiEntry(exif, EXIF_TAG_DATE_TIME);
  meta->hasDate = ParseExifDate(date, &meta->date);
  std::string description = AsciiEntry(exif, EXIF_TAG_IMAGE_DESCRIPTION);
  if (!description.empty()) meta->description = description;
  exif_data_unref(exif);
}

PictureMeta ReadJpegMeta(const uint8_t* jpeg, size_t size) {
  PictureMeta meta;
  std::string xmp, iptc;
  bool exifSeen = false;
  ForEachSegment(jpeg, size, [&](uint8_t code, size_t, const uint8_t* body, size_t length) {
    const char xmpHeader[] = "http://ns.adobe.com/xap/1.0/";
    if (code == 0xE1 && !exifSeen && length >= 6 && memcmp(body, "Exif\0\0", 6) == 0) {
      ReadExifBlock(body, length, &meta);
      exifSeen = true;
    } else if (code == 0xE1 && length > sizeof xmpHeader && memcmp(body, xmpHeader, sizeof xmpHeader) == 0) {
      xmp = XmpTitle(reinterpret_cast<const char*>(body) + sizeof xmpHeader, length - sizeof xmpHeader);
    } else if (code == 0xED) {
      iptc = IptcCaption(body, length);
    }
    return true;
  });
  if (meta.description.empty()) meta.description = !xmp.empty() ? xmp : iptc;
  return meta;
}

Segment FindExifSegment(const uint8_t* jpeg, size_t size) {
  Segment found{0, 0};
  ForEachSegment(jpeg, size, [&](uint8_t code, size_t at, const uint8_t* body, size_t length) {
    if (code != 0xE1 || length < 6 || memcmp(body, "Exif\0\0", 6) != 0) return true;
    found = Segment{at, length + 4};
    return false;
  });
  return found;
}

bool JpegSetUpright(uint8_t* jpeg, size_t size) {
  Segment exif = FindExifSegment(jpeg, size);
  if (exif.size < 4 + 6 + 8) return false;
  uint8_t* tiff = jpeg + exif.offset + 4 + 6;
  size_t length = exif.size - 4 - 6;
  bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return false;
  auto u16 = [&](size_t at) { return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1]; };
  auto u32 = [&](size_t at) {
    return little ? uint32_t(tiff[at]) | uint32_t(tiff[at + 1]) << 8 | uint32_t(tiff[at + 2]) << 16 | uint32_t(tiff[at + 3]) << 24
                  : uint32_t(tiff[at]) << 24 | uint32_t(tiff[at + 1]) << 16 | uint32_t(tiff[at + 2]) << 8 | uint32_t(tiff[at + 3]);
  };
  size_t ifd = u32(4);
  if (ifd + 2 > length) return false;
  size_t count = u16(ifd);
  for (size_t i = 0; i < count && ifd + 2 + 12 * (i + 1) <= length; ++i) {
    size_t entry = ifd + 2 + 12 * i;
    if (u16(entry) != 0x0112 || u16(entry + 2) != 3) continue;
    tiff[entry + 8] = little ? 1 : 0;
    tiff[entry + 9] = little ? 0 : 1;
    return true;
  }
  return false;
}
