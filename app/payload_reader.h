// Reading a show out of the executable that carries it: finding the magic by
// a sliding window from a start offset, the header into `SlideShow`, the music
// block (handed to a sink, normally the music extraction), the entry table,
// and one image record on demand. Bad input is refused with a result code and
// the offset where it was noticed; nothing is ever written outside the record.
#pragma once

#include <cstdint>
#include <cstdio>

#include "payload_extension.h"
#include "slide_show.h"

enum PayloadResult : int {
  PAYLOAD_OK = 0,
  PAYLOAD_NO_MAGIC = 1,          // no magic between the start offset and the end of the file
  PAYLOAD_SHORT_HEADER = 2,      // the file ends inside the header
  PAYLOAD_SHORT_MUSIC = 3,       // the file ends inside the music name or size
  PAYLOAD_MUSIC_TOO_LARGE = 4,   // the music size exceeds the rest of the file
  PAYLOAD_SHORT_COUNT = 5,       // the file ends inside the entry count
  PAYLOAD_TOO_MANY_ENTRIES = 6,  // the entry table would run past the end of the file
  PAYLOAD_NO_MEMORY = 7,
  PAYLOAD_BAD_RECORD = 8,        // an image record lies outside the file or ends inside its text
  PAYLOAD_IO_ERROR = 9,
  PAYLOAD_TOO_LARGE = 10,        // writer: a record offset would not fit in 32 bits
  PAYLOAD_BAD_SOURCE = 11,       // writer: a source cannot be read or changed size
};

constexpr char PAYLOAD_MAGIC[10] = {'V', 'O', 'R', 'L', 'I', 'X', '-', 'S', 'C', 'R'};
constexpr int PAYLOAD_MAGIC_SIZE = 10;
constexpr int PAYLOAD_HEADER_SIZE = 124;  // behind the magic
constexpr int PAYLOAD_MUSIC_HEAD_SIZE = 132;

// Where the parts of a payload were found, for diagnostics and for tools.
struct PayloadLayout {
  int64_t fileSize;
  int64_t magicOffset;   // -1 until found
  int64_t musicOffset;   // first byte of the music file's bytes; -1 without music
  uint32_t musicSize;
  char musicName[SHOW_MUSIC_NAME_SIZE];
  int64_t countOffset;   // the entry count
  int64_t errorOffset;   // where the reader stopped on a failure
  ExtensionLayout extension;  // the extension block behind the entry table
};

// Receives the stored music name (NUL-terminated inside its field) and bytes;
// the reader releases the bytes when the sink returns.
typedef void (*PayloadMusicSink)(SlideShow* show, const char* name, const uint8_t* bytes, uint32_t size,
                                 void* context);

// Scans from `start` for the magic; on success `*magicOffset` is its first byte.
int PayloadFindMagic(FILE* file, int64_t start, int64_t* magicOffset);

// Reads the payload of `file` into the zero-filled `show` and keeps `file` in
// it, with the extension block when there is a sound one (a damaged block is
// only noted in `layout`). Without a sink the music bytes are skipped, not loaded. `layout` may be null.
int PayloadRead(SlideShow* show, FILE* file, int64_t start, PayloadMusicSink sink, void* context,
                PayloadLayout* layout);

// Positions `show->file` at the entry's record, reads its caption into
// `captionText` (cut to fit, always terminated) and leaves the file at the
// first byte of the JPEG stream, right behind the whole stored text.
int PayloadReadRecord(SlideShow* show, const PictureEntry* entry);

// Where the entry's JPEG stream lies in `show->file`: from the byte after its
// whole stored caption text up to the next record in the file (the lowest
// record offset above this one) or the file's end. The file position is
// left anywhere. PAYLOAD_BAD_RECORD when the record's length cannot be read
// or no byte of stream is left.
struct PayloadStreamSpan {
  int64_t start;
  int64_t end;  // one past the last byte
};
int PayloadStreamBounds(const SlideShow* show, const PictureEntry* entry, PayloadStreamSpan* span);

// Releases the entry table and the extension read by PayloadRead.
void PayloadRelease(SlideShow* show);

// A short English description of a result code.
const char* PayloadResultText(int result);
