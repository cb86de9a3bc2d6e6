// Exiv2 reads the metadata of every format the tool takes (JPEG, PNG, WebP,
// TIFF, HEIC and AVIF): EXIF, XMP through a real XML parser (namespaces by
// their URI whatever the prefix, every entity and character reference) and
// IPTC. Only the description is a choice: EXIF ImageDescription, then XMP's
// dc:title (the default language, or the first), then the IPTC caption.
// Writing the orientation walks the first IFD directly: a library would
// rebuild the whole block, and the stream's other bytes must stay as they are.
#include "picture_meta.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <mutex>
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

// The XMP toolkit under Exiv2 keeps process-wide state: it is set up once,
// with a lock, since pictures are read on several threads at once. Exiv2's
// own warnings about odd metadata are not the tool's to print.
std::mutex g_xmpLock;

void LockXmp(void*, bool lock) {
  if (lock) g_xmpLock.lock();
  else g_xmpLock.unlock();
}

void StartExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize(LockXmp, nullptr);
    Exiv2::enableBMFF(true);
  });
}

std::string Trimmed(std::string text) {
  text = text.substr(0, text.find('\0'));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string ExifText(const Exiv2::ExifData& exif, const char* key) {
  auto it = exif.findKey(Exiv2::ExifKey(key));
  if (it == exif.end() || it->typeId() != Exiv2::asciiString || it->size() == 0) return "";
  return Trimmed(it->toString());
}

// dc:title is a language alternative; a writer that ignored that gets its text taken as it is.
std::string XmpTitle(const Exiv2::XmpData& xmp) {
  auto it = xmp.findKey(Exiv2::XmpKey("Xmp.dc.title"));
  if (it == xmp.end()) return "";
  const auto* alternatives = dynamic_cast<const Exiv2::LangAltValue*>(&it->value());
  if (alternatives == nullptr) return it->toString();
  auto chosen = alternatives->value_.find("x-default");
  if (chosen == alternatives->value_.end()) chosen = alternatives->value_.begin();
  return chosen == alternatives->value_.end() ? "" : chosen->second;
}

void ReadExif(const Exiv2::ExifData& exif, PictureMeta* meta) {
  // The tag is a SHORT, but some writers store it as a LONG; both mean the same.
  auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
  if (orientation != exif.end() && orientation->count() >= 1 &&
      (orientation->typeId() == Exiv2::unsignedShort || orientation->typeId() == Exiv2::unsignedLong)) {
    const long value = orientation->toLong(0);
    if (value >= 1 && value <= 8) meta->orientation = static_cast<int>(value);
  }
  std::string date = ExifText(exif, "Exif.Photo.DateTimeOriginal");
  if (date.empty()) date = ExifText(exif, "Exif.Image.DateTime");
  meta->hasDate = ParseExifDate(date, &meta->date);
  meta->description = ExifText(exif, "Exif.Image.ImageDescription");
}

void ReadAll(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp, const Exiv2::IptcData& iptc, PictureMeta* meta) {
  ReadExif(exif, meta);
  if (meta->description.empty()) meta->description = XmpTitle(xmp);
  if (meta->description.empty()) {
    auto caption = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.Caption"));
    if (caption != iptc.end()) meta->description = caption->toString();
  }
}

}  // namespace

bool ReadPictureMeta(const uint8_t* data, size_t size, PictureMeta* meta) {
  *meta = PictureMeta{};
  StartExiv2();
  // Exiv2 reports what it cannot read by exceptions; none leaves this file.
  try {
    auto image = Exiv2::ImageFactory::open(data, static_cast<long>(size));
    if (image.get() == nullptr) return false;
    image->readMetadata();
    ReadAll(image->exifData(), image->xmpData(), image->iptcData(), meta);
    return true;
  } catch (const std::exception&) {
    *meta = PictureMeta{};
    return false;
  }
}

bool ReadMetaBlocks(const uint8_t* exif, size_t exifSize, const std::string& xmp, PictureMeta* meta) {
  *meta = PictureMeta{};
  StartExiv2();
  try {
    Exiv2::ExifData exifData;
    Exiv2::XmpData xmpData;
    if (exifSize >= 6 && memcmp(exif, "Exif\0\0", 6) == 0) exif += 6, exifSize -= 6;
    if (exifSize > 0) Exiv2::ExifParser::decode(exifData, exif, static_cast<uint32_t>(exifSize));
    if (!xmp.empty()) Exiv2::XmpParser::decode(xmpData, xmp);
    ReadAll(exifData, xmpData, Exiv2::IptcData(), meta);
    return true;
  } catch (const std::exception&) {
    *meta = PictureMeta{};
    return false;
  }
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
