// Inflating the built-in faces. The gzip trailer's last four bytes give the
// inflated size, so each file inflates in one call into a buffer of its own
// size; the result is checked against that size and the stream's own CRC.
#include "gdi/embedded_fonts.h"

#include <zlib.h>

#include <cctype>
#include <map>
#include <mutex>
#include <new>

namespace vorlix {

namespace {

// The largest face file accepted; the built-in ones are well under 1 MB.
constexpr size_t kMaxFaceBytes = 16u << 20;

bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

bool Inflate(const EmbeddedFace& face, std::vector<uint8_t>& out) {
  size_t packed = size_t(face.end - face.begin);
  if (packed < 18) return false;
  const uint8_t* t = face.end - 4;
  size_t size = size_t(t[0]) | size_t(t[1]) << 8 | size_t(t[2]) << 16 | size_t(t[3]) << 24;
  if (size == 0 || size > kMaxFaceBytes) return false;
  out.resize(size);
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(face.begin);
  z.avail_in = uInt(packed);
  z.next_out = out.data();
  z.avail_out = uInt(size);
  int result = inflate(&z, Z_FINISH);
  bool whole = result == Z_STREAM_END && z.total_out == size;
  inflateEnd(&z);
  return whole;
}

}  // namespace

const EmbeddedFace* FindEmbeddedFace(const std::string& family, bool bold, bool italic) {
  for (size_t i = 0; i < kEmbeddedFaceCount; ++i) {
    const EmbeddedFace& f = kEmbeddedFaces[i];
    if (f.bold == bold && f.italic == italic && SameIgnoringCase(family, f.family)) return &f;
  }
  return nullptr;
}

const std::vector<uint8_t>* EmbeddedFaceBytes(const EmbeddedFace& face) {
  static std::mutex* lock = new std::mutex;
  static auto* inflated = new std::map<const EmbeddedFace*, std::vector<uint8_t>>;
  std::lock_guard<std::mutex> guard(*lock);
  auto it = inflated->find(&face);
  if (it != inflated->end()) return &it->second;
  std::vector<uint8_t> bytes;
  if (!Inflate(face, bytes)) return nullptr;
  return &inflated->emplace(&face, std::move(bytes)).first->second;
}

}  // namespace vorlix
