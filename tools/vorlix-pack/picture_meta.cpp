// libexif reads the EXIF block. XMP and IPTC carry the other titles people
// set; only the first dc:title alternative and the IPTC caption dataset
// (2:120) are needed, so they are found by hand. Writing the orientation
// walks the first IFD directly: libexif would rebuild the whole block.
#include "picture_meta.h"

#include <cctype>
#include <cstdlib>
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

void AppendUtf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | code >> 6);
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | code >> 12);
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | code >> 18);
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// XML character data with its references decoded in one pass from the left,
// so that "&amp;lt;" is the text "&lt;" and nothing is decoded twice. A
// reference that is not one is kept as it stands.
std::string XmlText(const std::string& text) {
  static const struct { const char* name; char c; } named[] = {
      {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"amp", '&'}};
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text[at] == '&' ? text.find(';', at) : std::string::npos;
    if (end == std::string::npos || end - at > 10) {
      out += text[at++];
      continue;
    }
    std::string name = text.substr(at + 1, end - at - 1);
    bool decoded = false;
    for (const auto& n : named) {
      if (name == n.name) {
        out += n.c;
        decoded = true;
      }
    }
    if (!decoded && name.size() >= 2 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits = name.substr(hex ? 2 : 1);
      char* stop = nullptr;
      unsigned long code = digits.empty() ? 0 : strtoul(digits.c_str(), &stop, hex ? 16 : 10);
      if (stop != nullptr && *stop == '\0' && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) &&
          isxdigit(static_cast<unsigned char>(digits[0]))) {
        AppendUtf8(static_cast<uint32_t>(code), &out);
        decoded = true;
      }
    }
    if (!decoded) {
      out += text[at++];
      continue;
    }
    at = end + 1;
  }
  return out;
}

std::string XmpTitle(const char* data, size_t size) {
  std::string xmp(data, size);
  size_t title = xmp.find("<dc:title");
  if (title == std::string::npos) return "";
  size_t item = xmp.find("<rdf:li", title);
  size_t open = item == std::string::npos ? item : xmp.find('>', item);
  size_t close = open == std::string::npos ? open : xmp.find("</rdf:li>", open);
  if (close == std::string::npos) return "";
  return XmlText(xmp.substr(open + 1, close - open - 1));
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

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// A date that cannot have been (30 February, 99:99:99) is no date: the
// picture is then dated by its file, as one with none.
bool ParseExifDate(const std::string& text, struct tm* date) {
  struct tm t {};
  if (sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
             &t.tm_sec) != 6 || t.tm_year < 1 || t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 ||
      t.tm_mday > DaysInMonth(t.tm_year, t.tm_mon) || t.tm_hour < 0 || t.tm_hour > 23 || t.tm_min < 0 ||
      t.tm_min > 59 || t.tm_sec < 0 || t.tm_sec > 60) {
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
  // The tag is a SHORT, but some writers store it as a LONG; both mean the same.
  ExifEntry* orientation = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION);
  ExifByteOrder order = exif_data_get_byte_order(exif);
  if (orientation != nullptr && orientation->components >= 1) {
    long value = 0;
    if (orientation->format == EXIF_FORMAT_SHORT && orientation->size >= 2) value = exif_get_short(orientation->data, order);
    if (orientation->format == EXIF_FORMAT_LONG && orientation->size >= 4) value = exif_get_long(orientation->data, order);
    if (value >= 1 && value <= 8) meta->orientation = static_cast<int>(value);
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
    if (u16(entry) != 0x0112) continue;
    // Whatever type the writer chose (SHORT as it should be, LONG, BYTE or a
    // signed one), the value sits in the entry itself: all of it says 1.
    size_t bytes;
    switch (u16(entry + 2)) {
      case 1: case 6: bytes = 1; break;
      case 3: case 8: bytes = 2; break;
      case 4: case 9: bytes = 4; break;
      default: return false;
    }
    memset(tiff + entry + 8, 0, 4);
    tiff[entry + 8 + (little ? 0 : bytes - 1)] = 1;
    return true;
  }
  return false;
}
