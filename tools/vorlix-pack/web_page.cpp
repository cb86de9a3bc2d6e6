// Writing and reading the show inside a page. The template marks its places
// with elements the page's script reads (web/page.html):
//   <script id="vorlix-show" type="application/octet-stream" data-first="">PAYLOAD</script>
//   <script id="vorlix-faces" type="application/json">[]</script>
// The payload is base64 without line breaks (4/3 of its size, the least a
// text page allows); each face is its gzip-compressed font file, in base64.
#include "web_page.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "gdi/face_names.h"
#include "payload_reader.h"

namespace {

const char kShowPlace[] = "<script id=\"vorlix-show\" type=\"application/octet-stream\" data-first=\"";
const char kFacesPlace[] = "<script id=\"vorlix-faces\" type=\"application/json\">[]</script>";
const char kScriptEnd[] = "</script>";
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The whole of `file` from its first byte.
bool ReadAll(FILE* file, std::string* out) {
  if (fseeko(file, 0, SEEK_SET) != 0) return false;
  out->clear();
  char block[1 << 16];
  for (size_t n; (n = fread(block, 1, sizeof block, file)) > 0;) out->append(block, n);
  return !ferror(file);
}

void Encode(const uint8_t* in, size_t size, std::string* out) {
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
    out->push_back(kAlphabet[v >> 18]), out->push_back(kAlphabet[v >> 12 & 63]);
    out->push_back(kAlphabet[v >> 6 & 63]), out->push_back(kAlphabet[v & 63]);
  }
  if (i < size) {
    const uint32_t v = uint32_t(in[i]) << 16 | (i + 1 < size ? uint32_t(in[i + 1]) << 8 : 0);
    out->push_back(kAlphabet[v >> 18]), out->push_back(kAlphabet[v >> 12 & 63]);
    out->push_back(i + 1 < size ? kAlphabet[v >> 6 & 63] : '=');
    out->push_back('=');
  }
}

// Streams `payload` into `out` as base64; a block a multiple of 3 bytes long.
bool EncodeFile(FILE* payload, FILE* out) {
  if (fseeko(payload, 0, SEEK_SET) != 0) return false;
  std::vector<uint8_t> block(3 << 16);
  std::string text;
  for (size_t n; (n = fread(block.data(), 1, block.size(), payload)) > 0;) {
    text.clear();
    Encode(block.data(), n, &text);
    if (fwrite(text.data(), 1, text.size(), out) != text.size()) return false;
  }
  return !ferror(payload);
}

int Sextet(unsigned char c) {
  const char* at = c ? strchr(kAlphabet, c) : nullptr;
  return at ? int(at - kAlphabet) : -1;
}

// Where the first picture's JPEG stream lies in the payload: "OFFSET,LENGTH",
// or empty when it cannot be told.
std::string FirstPicture(FILE* payload) {
  SlideShow show{};
  PayloadLayout layout{};
  std::string place;
  if (PayloadRead(&show, payload, 0, nullptr, nullptr, &layout) == PAYLOAD_OK && show.entryCount > 0 &&
      PayloadReadRecord(&show, &show.entries[0]) == PAYLOAD_OK) {
    const int64_t start = ftello(payload);
    int64_t end = layout.fileSize;
    for (int32_t i = 1; i < show.entryCount; ++i) {
      const int64_t other = show.entries[i].recordOffset;
      if (other > start && other < end) end = other;
    }
    if (start > 0 && end > start) place = std::to_string(start) + "," + std::to_string(end - start);
  }
  PayloadRelease(&show);
  return place;
}

// The faces' list for the page: the built-in faces the caption's face name
// takes where fontconfig has no say, which is every page: in the caption's
// style, and upright and regular for the player's own texts (the help and
// its hint) in the same face. The caption's logical font names its face,
// weight and slant, and no family (view/caption.cpp); a face name is cut to
// the 31 characters a logical font holds.
std::string FacesJson(const SlideShow& settings) {
  const CaptionStyle& style = settings.captionStyle;
  char name[LF_FACESIZE] = {};
  const size_t length = strnlen(style.faceName, sizeof style.faceName);
  memcpy(name, style.faceName, length < LF_FACESIZE - 1 ? length : LF_FACESIZE - 1);
  const std::string lower = vorlix::FaceNameLower(name);
  std::vector<const vorlix::EmbeddedFace*> faces;
  for (const auto& [bold, italic] : {std::pair{style.bold != 0, style.italic != 0}, std::pair{false, false}}) {
    const vorlix::EmbeddedFace* face = vorlix::BuiltInFaceForName(lower, 0, bold, italic, false);
    if (face && std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(face);
  }
  std::string json = "[";
  for (const vorlix::EmbeddedFace* face : faces) {
    std::string data;
    Encode(face->begin, size_t(face->end - face->begin), &data);
    if (json.size() > 1) json += ",";
    json += std::string("{\"family\":\"") + face->family + "\",\"bold\":" + (face->bold ? "true" : "false") +
            ",\"italic\":" + (face->italic ? "true" : "false") + ",\"file\":\"" + face->file +
            ".gz\",\"data\":\"" + data + "\"}";
  }
  return json + "]";
}

}  // namespace

bool WebPageIs(FILE* file) {
  std::string text;
  return ReadAll(file, &text) && text.find(kShowPlace) != std::string::npos;
}

bool WebPageWrite(FILE* page, FILE* payload, const SlideShow& settings, FILE* out, std::string* error) {
  std::string text;
  if (!ReadAll(page, &text)) {
    *error = "cannot read the page template";
    return false;
  }
  const size_t show = text.find(kShowPlace);
  const size_t attributeEnd = show == std::string::npos ? show : text.find("\">", show + sizeof kShowPlace - 1);
  const size_t showEnd = attributeEnd == std::string::npos ? attributeEnd : text.find(kScriptEnd, attributeEnd);
  const size_t faces = text.find(kFacesPlace);
  if (showEnd == std::string::npos || faces == std::string::npos || faces < showEnd) {
    errno = 0;
    *error = "not a page template: it has no place for a show";
    return false;
  }
  const size_t afterShow = show + sizeof kShowPlace - 1;
  const std::string before = text.substr(0, afterShow) + FirstPicture(payload) + "\">";
  const std::string between = text.substr(showEnd, faces - showEnd) + "<script id=\"vorlix-faces\" type=\"application/json\">" +
                              FacesJson(settings) + kScriptEnd;
  const std::string after = text.substr(faces + sizeof kFacesPlace - 1);
  errno = 0;
  if (fwrite(before.data(), 1, before.size(), out) != before.size() || !EncodeFile(payload, out) ||
      fwrite(between.data(), 1, between.size(), out) != between.size() ||
      fwrite(after.data(), 1, after.size(), out) != after.size()) {
    *error = "cannot write";
    return false;
  }
  return true;
}

FILE* WebPagePayload(FILE* file, std::string* error) {
  std::string text;
  if (!ReadAll(file, &text)) {
    *error = "cannot be read";
    return nullptr;
  }
  const size_t show = text.find(kShowPlace);
  const size_t start = show == std::string::npos ? show : text.find('>', show + sizeof kShowPlace - 1);
  const size_t end = start == std::string::npos ? start : text.find(kScriptEnd, start);
  if (end == std::string::npos) {
    *error = "a web page that holds no show";
    return nullptr;
  }
  FILE* out = tmpfile();
  if (!out) {
    *error = std::string("cannot make a temporary file: ") + strerror(errno);
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  bool padded = false, bad = false;
  for (size_t i = start + 1; i < end && !bad; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      padded = true;
      continue;
    }
    const int v = Sextet(c);
    bad = v < 0 || padded;
    bits = bits << 6 | uint32_t(v < 0 ? 0 : v);
    if (++count == 4) {
      bytes.push_back(uint8_t(bits >> 16)), bytes.push_back(uint8_t(bits >> 8)), bytes.push_back(uint8_t(bits));
      bits = 0, count = 0;
    }
  }
  if (count == 1) bad = true;
  if (count >= 2) bytes.push_back(uint8_t(bits >> (count == 2 ? 4 : 10)));
  if (count == 3) bytes.push_back(uint8_t(bits >> 2));
  if (bad || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fflush(out) != 0 ||
      fseeko(out, 0, SEEK_SET) != 0) {
    *error = bad ? "a web page whose show is not base64" : "cannot write a temporary file";
    fclose(out);
    return nullptr;
  }
  return out;
}
