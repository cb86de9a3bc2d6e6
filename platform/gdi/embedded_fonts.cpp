// Inflating the built-in faces. The gzip trailer's last four bytes give the
// inflated size, so each file inflates in one call into a buffer of its own
// size; the result is checked against that size and the stream's own CRC.
#include "gdi/embedded_fonts.h"

#include <zlib.h>

#include <cctype>
#include <deque>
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

// A carried face with the names and bytes its record points into.
struct CarriedFace {
  std::string family, file;
  std::vector<uint8_t> packed;
  EmbeddedFace face{};
};

std::mutex& CarriedLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

std::deque<CarriedFace>& Carried() {
  static auto* faces = new std::deque<CarriedFace>;  // records never move
  return *faces;
}

}  // namespace

std::vector<const EmbeddedFace*> AllEmbeddedFaces() {
  std::vector<const EmbeddedFace*> all;
  for (size_t i = 0; i < kEmbeddedFaceCount; ++i) all.push_back(&kEmbeddedFaces[i]);
  std::lock_guard<std::mutex> guard(CarriedLock());
  for (const CarriedFace& c : Carried()) all.push_back(&c.face);
  return all;
}

const EmbeddedFace* FindEmbeddedFace(const std::string& family, bool bold, bool italic) {
  for (const EmbeddedFace* f : AllEmbeddedFaces())
    if (f->bold == bold && f->italic == italic && SameIgnoringCase(family, f->family)) return f;
  return nullptr;
}

void AddCarriedFace(const std::string& family, bool bold, bool italic, const std::string& file,
                    std::vector<uint8_t> packed) {
  std::lock_guard<std::mutex> guard(CarriedLock());
  CarriedFace& c = Carried().emplace_back();
  c.family = family, c.file = file, c.packed = std::move(packed);
  c.face = EmbeddedFace{c.family.c_str(), bold, italic, c.file.c_str(), c.packed.data(),
                        c.packed.data() + c.packed.size()};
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
