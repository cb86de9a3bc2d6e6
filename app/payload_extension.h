// The payload's extension block: where a show keeps what its fixed header has
// no field for (`ShowExtension`), without a player that predates the block
// ever seeing it.
//
// Place. The block lies between the entry table and the first image record.
// Every reader goes to the records by their stored offsets only, and reads a
// JPEG stream from its record up to the next record or the end of the file,
// so bytes before the first record belong to nothing an older player or
// tool looks at; a block behind the last record would instead be taken for
// the tail of the last JPEG stream (and extracted with it). The new reader
// finds the block without searching: it starts right behind the table and
// must end at or before the lowest record offset, which bounds it. A show
// whose first record follows the table directly has no room for one.
//
// Layout, little-endian:
//   0    10  magic "VORLIX-EXT"
//   10   4   version: EXTENSION_VERSION; a block of another version is ignored
//   14   4   body size N
//   18   N   body: records, each u32 tag, u32 size, `size` bytes
//   18+N 4   CRC-32 (IEEE 802.3, as zlib and PNG compute it) of bytes 10 .. 18+N
// Records of unknown tags are skipped, so new records need no new version.
//   EXTENSION_RECORD_SHOW      pairs of u32 key, u32 value (EXTENSION_SHOW_VALUES)
//   EXTENSION_RECORD_PICTURES  u32 count, u32 stride, then `count` pictures of
//                              `stride` bytes: f32 seconds, u32 effect, u32 motion;
//                              a longer stride carries later fields, a shorter
//                              one leaves them 0
// A block that fails any check is ignored as a whole: the show plays as its
// header says, and the reason is kept for `vorlix-pack --info`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "show_extension.h"

constexpr char EXTENSION_MAGIC[10] = {'V', 'O', 'R', 'L', 'I', 'X', '-', 'E', 'X', 'T'};
constexpr int EXTENSION_MAGIC_SIZE = 10;
constexpr int EXTENSION_HEAD_SIZE = 18;  // magic, version, body size
constexpr int EXTENSION_CHECK_SIZE = 4;
constexpr uint32_t EXTENSION_VERSION = 1;
constexpr uint32_t EXTENSION_MAX_BODY = 64u << 20;
constexpr uint32_t EXTENSION_RECORD_SHOW = 1;
constexpr uint32_t EXTENSION_RECORD_PICTURES = 2;
constexpr uint32_t EXTENSION_PICTURE_SIZE = 12;  // the stride this writer uses

// What the reader found where a block may lie.
enum ExtensionResult : int {
  EXTENSION_ABSENT = 0,        // no block (no room, or no magic there)
  EXTENSION_READ = 1,          // read and in use
  EXTENSION_BAD_SIZE = 2,      // the body does not fit before the first record
  EXTENSION_BAD_VERSION = 3,   // a version this player does not know
  EXTENSION_BAD_CHECKSUM = 4,  // the bytes do not match their checksum
  EXTENSION_BAD_RECORD = 5,    // a record runs past the body or is malformed
  EXTENSION_NO_MEMORY = 6,
};

// One per-show value of EXTENSION_RECORD_SHOW: its key in the file, the field
// it fills and its name for `vorlix-pack --info`.
struct ExtensionShowValue {
  uint32_t key;
  uint32_t ShowExtension::*field;
  const char* name;
};
extern const ExtensionShowValue EXTENSION_SHOW_VALUES[];
extern const int EXTENSION_SHOW_VALUE_COUNT;

// The whole block for `extension` (magic to checksum); empty when the
// extension is empty, so that a show without additions is stored as before.
std::vector<uint8_t> ExtensionEncode(const ShowExtension* extension);

// Decodes a whole block (magic to checksum) of `size` bytes into the zeroed
// `out` for a show of `entryCount` entries; `out` stays zero unless the result
// is EXTENSION_READ. `version` (may be null) receives the stored version.
int ExtensionDecode(const uint8_t* block, size_t size, int32_t entryCount, ShowExtension* out, uint32_t* version);

// Where a block was looked for and what was found, for tools.
struct ExtensionLayout {
  int64_t offset;   // first byte of the block; -1 without a magic there
  int64_t size;     // whole block, or 0
  uint32_t version;
  int result;       // ExtensionResult
};

// Looks for a block at `offset` that must end by `limit` (the lowest record
// offset, or the end of the file) and fills the zeroed `out` from it.
// Returns an ExtensionResult; never fails the show.
int ExtensionRead(FILE* file, int64_t offset, int64_t limit, int32_t entryCount, ShowExtension* out,
                  ExtensionLayout* layout);

uint32_t ExtensionCrc32(const uint8_t* bytes, size_t size);

// A short English description of an ExtensionResult.
const char* ExtensionResultText(int result);
