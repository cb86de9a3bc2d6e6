// The extension block's writer and reader. The reader checks the stored size
// against the room before the first record before it allocates, checks the
// checksum before it decodes, and takes nothing from a block that fails a
// check, so a damaged block costs at most its own size and changes nothing.
#include "payload_extension.h"

#include <cstdlib>
#include <cstring>

#include "payload_bytes.h"

// Keys of EXTENSION_RECORD_SHOW. A key once given keeps its meaning; new
// values take the next unused key.
const ExtensionShowValue EXTENSION_SHOW_VALUES[] = {
    {1, &ShowExtension::flags, "flags"},
    {2, &ShowExtension::kioskExit, "kioskExit"},
};
// The header declares the table without a length, so other files can loop over it only through
// this count.
const int EXTENSION_SHOW_VALUE_COUNT = sizeof EXTENSION_SHOW_VALUES / sizeof EXTENSION_SHOW_VALUES[0];

// Null means the picture has no extras. The table may be shorter than the show, so an index past
// its end is an ordinary case here.
const PictureExtra* ShowPictureExtra(const ShowExtension* extension, int32_t index) {
  if (extension == nullptr || index < 0 || index >= extension->pictureCount) return nullptr;
  return &extension->pictures[index];
}

// The extension must not be null; ExtensionEncode tests that first. Pictures whose fields are all
// 0 count as nothing, so a table of them alone produces no block.
bool ShowExtensionEmpty(const ShowExtension* extension) {
  for (int i = 0; i < EXTENSION_SHOW_VALUE_COUNT; ++i) {
    if (extension->*EXTENSION_SHOW_VALUES[i].field != 0) return false;
  }
  for (int32_t i = 0; i < extension->pictureCount; ++i) {
    const PictureExtra& p = extension->pictures[i];
    if (p.seconds != 0 || p.effect != 0 || p.motion != 0) return false;
  }
  return true;
}

// Leaves a null table and a count of 0, so a second release does nothing. The table must come from
// calloc or malloc, as DecodePicturesRecord makes it.
void ShowExtensionRelease(ShowExtension* extension) {
  free(extension->pictures);
  memset(extension, 0, sizeof *extension);
}

namespace {

// The reflected CRC-32 of zlib and PNG (polynomial 0xEDB88320), by table.
struct CrcTable {
  uint32_t entries[256];
  constexpr CrcTable() : entries() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // Each round shifts one bit out and folds the polynomial in when that bit was 1. For n = 128
      // seven shifts leave 1, and the eighth makes the entry 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
  }
};
constexpr CrcTable CRC_TABLE;

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
  uint8_t bytes[4];
  PayloadPutU32(bytes, value);
  out->insert(out->end(), bytes, bytes + 4);
}

// The field offsets must match DecodePicture, and the bytes must add up to EXTENSION_PICTURE_SIZE.
void EncodePicture(std::vector<uint8_t>* out, const PictureExtra& p) {
  uint8_t bytes[EXTENSION_PICTURE_SIZE];
  PayloadPutF32(bytes + 0, p.seconds);
  PayloadPutU32(bytes + 4, p.effect);
  PayloadPutU32(bytes + 8, p.motion);
  out->insert(out->end(), bytes, bytes + sizeof bytes);
}

// `stride` bytes of one stored picture; fields past the stride stay 0.
void DecodePicture(const uint8_t* bytes, uint32_t stride, PictureExtra* p) {
  uint8_t full[EXTENSION_PICTURE_SIZE] = {};
  // Copies the smaller of the two sizes: a stride of 8 fills seconds and effect and leaves motion
  // 0, while a stride of 16 has its last 4 bytes ignored.
  memcpy(full, bytes, stride < sizeof full ? stride : sizeof full);
  p->seconds = PayloadGetF32(full + 0);
  p->effect = PayloadGetU32(full + 4);
  p->motion = PayloadGetU32(full + 8);
}

// The pairs are collected first because the record's size is stored ahead of them. Values of 0 are
// left out, since the reader starts from zeroes; one nonzero value makes 8 bytes of pairs and a
// record of 16.
void EncodeShowRecord(std::vector<uint8_t>* body, const ShowExtension* extension) {
  std::vector<uint8_t> pairs;
  for (int i = 0; i < EXTENSION_SHOW_VALUE_COUNT; ++i) {
    uint32_t value = extension->*EXTENSION_SHOW_VALUES[i].field;
    if (value == 0) continue;
    PutU32(&pairs, EXTENSION_SHOW_VALUES[i].key);
    PutU32(&pairs, value);
  }
  if (pairs.empty()) return;
  PutU32(body, EXTENSION_RECORD_SHOW);
  PutU32(body, static_cast<uint32_t>(pairs.size()));
  body->insert(body->end(), pairs.begin(), pairs.end());
}

void EncodePicturesRecord(std::vector<uint8_t>* body, const ShowExtension* extension) {
  if (extension->pictureCount <= 0) return;
  uint32_t count = static_cast<uint32_t>(extension->pictureCount);
  PutU32(body, EXTENSION_RECORD_PICTURES);
  // The size covers count and stride as well as the pictures: three pictures give 8 + 3 * 12 = 44.
  PutU32(body, 8 + count * EXTENSION_PICTURE_SIZE);
  PutU32(body, count);
  PutU32(body, EXTENSION_PICTURE_SIZE);
  for (uint32_t i = 0; i < count; ++i) EncodePicture(body, extension->pictures[i]);
}

bool DecodeShowRecord(const uint8_t* data, uint32_t size, ShowExtension* out) {
  // Whole pairs only, so the value read at `at + 4` stays inside the record.
  if (size % 8 != 0) return false;
  for (uint32_t at = 0; at < size; at += 8) {
    uint32_t key = PayloadGetU32(data + at);
    for (int i = 0; i < EXTENSION_SHOW_VALUE_COUNT; ++i) {
      // A key missing from the table matches nothing and is passed over; when a key is repeated,
      // the last value stays.
      if (EXTENSION_SHOW_VALUES[i].key == key) out->*EXTENSION_SHOW_VALUES[i].field = PayloadGetU32(data + at + 4);
    }
  }
  return true;
}

// Pictures beyond the entry table are dropped; a show keeps one slot per
// stored picture up to its entry count.
int DecodePicturesRecord(const uint8_t* data, uint32_t size, int32_t entryCount, ShowExtension* out) {
  if (size < 8) return EXTENSION_BAD_RECORD;
  uint32_t count = PayloadGetU32(data), stride = PayloadGetU32(data + 4);
  // The product is taken in 64 bits: a count of 0x40000000 with stride 4 would wrap to 0 in 32
  // bits and pass for an empty record. A stride of 0 has to be refused separately, because it
  // would let any count match a record without picture bytes.
  if (stride == 0 || stride > 1024 || static_cast<uint64_t>(count) * stride != size - 8) return EXTENSION_BAD_RECORD;
  // The smaller of the stored count and the entry count, with a negative entry count taken as 0: 5
  // stored pictures in a show of 3 entries keep 3.
  uint32_t kept = count < static_cast<uint32_t>(entryCount > 0 ? entryCount : 0)
                      ? count
                      : static_cast<uint32_t>(entryCount > 0 ? entryCount : 0);
  // A second pictures record replaces the first. Pointer and count are cleared before the
  // allocation, so a failure leaves nothing stale for ShowExtensionRelease to free again.
  free(out->pictures);
  out->pictures = nullptr;
  out->pictureCount = 0;
  if (kept == 0) return EXTENSION_READ;
  auto* pictures = static_cast<PictureExtra*>(calloc(kept, sizeof(PictureExtra)));
  if (pictures == nullptr) return EXTENSION_NO_MEMORY;
  // Steps by the stored stride, not by EXTENSION_PICTURE_SIZE, so pictures written with another
  // stride still line up.
  for (uint32_t i = 0; i < kept; ++i) DecodePicture(data + 8 + static_cast<size_t>(i) * stride, stride, &pictures[i]);
  out->pictures = pictures;
  out->pictureCount = static_cast<int32_t>(kept);
  return EXTENSION_READ;
}

// Walks the records in order; `at` never passes `size`, so the subtractions below cannot wrap. An
// empty body is valid and decodes to nothing.
int DecodeBody(const uint8_t* body, uint32_t size, int32_t entryCount, ShowExtension* out) {
  uint32_t at = 0;
  while (at < size) {
    if (size - at < 8) return EXTENSION_BAD_RECORD;
    uint32_t tag = PayloadGetU32(body + at), length = PayloadGetU32(body + at + 4);
    at += 8;
    // Compared with the bytes left rather than as `at + length`, which could wrap for a huge
    // length.
    if (length > size - at) return EXTENSION_BAD_RECORD;
    if (tag == EXTENSION_RECORD_SHOW && !DecodeShowRecord(body + at, length, out)) return EXTENSION_BAD_RECORD;
    if (tag == EXTENSION_RECORD_PICTURES) {
      int result = DecodePicturesRecord(body + at, length, entryCount, out);
      if (result != EXTENSION_READ) return result;
    }
    // Unknown tags reach this step too and are skipped by their length.
    at += length;
  }
  return EXTENSION_READ;
}

}  // namespace

// Starts from all ones and inverts at the end, as the standard CRC-32 does; no bytes at all give
// 0.
uint32_t ExtensionCrc32(const uint8_t* bytes, size_t size) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = CRC_TABLE.entries[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> ExtensionEncode(const ShowExtension* extension) {
  std::vector<uint8_t> block;
  if (extension == nullptr || ShowExtensionEmpty(extension)) return block;
  std::vector<uint8_t> body;
  EncodeShowRecord(&body, extension);
  EncodePicturesRecord(&body, extension);
  block.assign(EXTENSION_MAGIC, EXTENSION_MAGIC + EXTENSION_MAGIC_SIZE);
  PutU32(&block, EXTENSION_VERSION);
  PutU32(&block, static_cast<uint32_t>(body.size()));
  block.insert(block.end(), body.begin(), body.end());
  // The checksum is computed before PutU32 appends it, so it covers version, size and body but
  // neither the magic nor itself. With only one show value set the body is 16 bytes, the checksum
  // covers 24 and the block is 38 long.
  PutU32(&block, ExtensionCrc32(block.data() + EXTENSION_MAGIC_SIZE, block.size() - EXTENSION_MAGIC_SIZE));
  return block;
}

int ExtensionDecode(const uint8_t* block, size_t size, int32_t entryCount, ShowExtension* out, uint32_t* version) {
  if (size < EXTENSION_HEAD_SIZE + EXTENSION_CHECK_SIZE || memcmp(block, EXTENSION_MAGIC, EXTENSION_MAGIC_SIZE) != 0) {
    return EXTENSION_ABSENT;
  }
  uint32_t stored = PayloadGetU32(block + EXTENSION_MAGIC_SIZE);
  if (version != nullptr) *version = stored;
  uint32_t bodySize = PayloadGetU32(block + EXTENSION_MAGIC_SIZE + 4);
  // The length test above keeps this subtraction from wrapping. Bytes after the checksum are
  // allowed and ignored.
  if (bodySize > size - EXTENSION_HEAD_SIZE - EXTENSION_CHECK_SIZE) return EXTENSION_BAD_SIZE;
  size_t checked = EXTENSION_HEAD_SIZE + static_cast<size_t>(bodySize);
  uint32_t crc = ExtensionCrc32(block + EXTENSION_MAGIC_SIZE, checked - EXTENSION_MAGIC_SIZE);
  if (crc != PayloadGetU32(block + checked)) return EXTENSION_BAD_CHECKSUM;
  // Tested after the checksum, so a damaged version field is reported as a bad checksum, and this
  // result means an intact block of another version. The caller has received the stored number in
  // either case.
  if (stored != EXTENSION_VERSION) return EXTENSION_BAD_VERSION;
  // Decoding goes into a local, so a record that fails late leaves `out` untouched. On success the
  // picture table passes to `out`, whose old pointer is overwritten without being freed; that is
  // why it must come in zeroed, and the caller releases it later.
  ShowExtension decoded{};
  int result = DecodeBody(block + EXTENSION_HEAD_SIZE, bodySize, entryCount, &decoded);
  if (result != EXTENSION_READ) {
    // An earlier record may already have allocated pictures.
    ShowExtensionRelease(&decoded);
    return result;
  }
  *out = decoded;
  return EXTENSION_READ;
}

int ExtensionRead(FILE* file, int64_t offset, int64_t limit, int32_t entryCount, ShowExtension* out,
                  ExtensionLayout* layout) {
  ExtensionLayout local;
  if (layout == nullptr) layout = &local;
  *layout = {-1, 0, 0, EXTENSION_ABSENT};
  uint8_t head[EXTENSION_HEAD_SIZE];
  // Both offsets are signed, so a limit below the offset gives a negative room and counts as
  // absent.
  if (limit - offset < EXTENSION_HEAD_SIZE + EXTENSION_CHECK_SIZE || fseeko(file, offset, SEEK_SET) != 0 ||
      fread(head, 1, sizeof head, file) != sizeof head || memcmp(head, EXTENSION_MAGIC, EXTENSION_MAGIC_SIZE) != 0) {
    return EXTENSION_ABSENT;
  }
  layout->offset = offset;
  layout->version = PayloadGetU32(head + EXTENSION_MAGIC_SIZE);
  // Summed in 64 bits: a stored body size of 0xFFFFFFFF gives 4294967317 instead of wrapping to a
  // small number that would pass the next test.
  uint64_t size = uint64_t{EXTENSION_HEAD_SIZE} + PayloadGetU32(head + EXTENSION_MAGIC_SIZE + 4) + EXTENSION_CHECK_SIZE;
  if (size > static_cast<uint64_t>(limit - offset) || size > EXTENSION_MAX_BODY) {
    return layout->result = EXTENSION_BAD_SIZE;
  }
  // Set only once the size has been accepted, so a layout with an offset but size 0 tells that a
  // magic was found with an impossible size.
  layout->size = static_cast<int64_t>(size);
  auto* block = static_cast<uint8_t*>(malloc(size));
  if (block == nullptr) return layout->result = EXTENSION_NO_MEMORY;
  memcpy(block, head, sizeof head);
  size_t rest = size - sizeof head;
  // A file that ends before the block does is reported as a bad size, without decoding.
  int result = fread(block + sizeof head, 1, rest, file) == rest
                   ? ExtensionDecode(block, size, entryCount, out, &layout->version)
                   : EXTENSION_BAD_SIZE;
  // Decoded pictures live in their own allocation, so the raw block can go whatever the result.
  free(block);
  return layout->result = result;
}

const char* ExtensionResultText(int result) {
  switch (result) {
    case EXTENSION_ABSENT: return "none";
    case EXTENSION_READ: return "read";
    case EXTENSION_BAD_SIZE: return "damaged (its size runs past the first picture), ignored";
    case EXTENSION_BAD_VERSION: return "of a version this player does not know, ignored";
    case EXTENSION_BAD_CHECKSUM: return "damaged (checksum mismatch), ignored";
    case EXTENSION_BAD_RECORD: return "damaged (a record is malformed), ignored";
    case EXTENSION_NO_MEMORY: return "out of memory, ignored";
    default: return "unknown";
  }
}
