// The payload reader. Every count and size read from the file is checked
// against the bytes that remain before anything is allocated for it, so a
// damaged or hostile show costs at most its own size in memory.
#include "payload_reader.h"

#include <cstdlib>
#include <cstring>

#include "payload_bytes.h"

namespace {

// Measuring moves the position to the end of the file, so callers must seek before they read
// again, as PayloadFindMagic and PayloadStreamBounds do. A failed seek or tell both come back as a
// negative value.
int64_t FileSize(FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  return ftello(file);
}

// Header fields behind the magic, in file order; the caption block holds its
// last four in another order (see CaptionStyle).
void DecodeHeader(SlideShow* show, const uint8_t* h) {
  // The offsets count from the byte behind the magic and must match EncodeHeader in the writer
  // number for number.
  show->flags = PayloadGetU32(h + 0);
  show->delay = PayloadGetF32(h + 4);
  show->backgroundColour = PayloadGetU32(h + 8);
  show->windowMode = static_cast<int32_t>(PayloadGetU32(h + 12));
  show->windowWidth = static_cast<int32_t>(PayloadGetU32(h + 16));
  show->windowHeight = static_cast<int32_t>(PayloadGetU32(h + 20));
  show->effectMask = PayloadGetU32(h + 24);
  show->gamma = PayloadGetF32(h + 28);
  CaptionStyle* style = &show->captionStyle;
  memcpy(style->faceName, h + 32, SHOW_FACE_SIZE);
  // The stored face name may fill its whole field without a NUL, so the last byte is overwritten
  // to end the string in every case.
  style->faceName[SHOW_FACE_SIZE - 1] = '\0';
  style->height = static_cast<int32_t>(PayloadGetU32(h + 96));
  style->bold = static_cast<int32_t>(PayloadGetU32(h + 100));
  style->italic = static_cast<int32_t>(PayloadGetU32(h + 104));
  style->textColour = PayloadGetU32(h + 108);
  style->backgroundColour = PayloadGetU32(h + 112);
  style->transparent = static_cast<int32_t>(PayloadGetU32(h + 116));
  style->position = static_cast<int32_t>(PayloadGetU32(h + 120));
  // The stored full-screen bit is not relied on: windowMode 0 sets it and any other mode clears
  // it, so the two cannot disagree after a read.
  if (show->windowMode == 0) {
    show->flags |= SHOW_FULL_SCREEN;
  } else {
    show->flags &= ~static_cast<uint32_t>(SHOW_FULL_SCREEN);
  }
}

int Fail(PayloadLayout* layout, FILE* file, int result) {
  // After a short read the position is where the bytes ran out, which is the offset worth
  // reporting.
  layout->errorOffset = ftello(file);
  return result;
}

// Expects the file right behind the header and, on success, leaves it at the entry count, where
// ReadEntries starts without a seek of its own.
int ReadMusic(SlideShow* show, FILE* file, PayloadMusicSink sink, void* context, PayloadLayout* layout) {
  uint8_t head[PAYLOAD_MUSIC_HEAD_SIZE];
  if (fread(head, 1, sizeof head, file) != sizeof head) return Fail(layout, file, PAYLOAD_SHORT_MUSIC);
  memcpy(layout->musicName, head, SHOW_MUSIC_NAME_SIZE);
  layout->musicName[SHOW_MUSIC_NAME_SIZE - 1] = '\0';
  layout->musicSize = PayloadGetU32(head + SHOW_MUSIC_NAME_SIZE);
  layout->musicOffset = ftello(file);
  // The comparison is made in 64 bits against the bytes left. With a file of 1000 bytes and music
  // starting at 700, a size of 300 passes and 301 is refused, with errorOffset 696, the first byte
  // of the size field.
  if (layout->musicSize > layout->fileSize - layout->musicOffset) {
    layout->errorOffset = layout->musicOffset - 4;
    return PAYLOAD_MUSIC_TOO_LARGE;
  }
  if (sink == nullptr) {
    fseeko(file, layout->musicSize, SEEK_CUR);
    return PAYLOAD_OK;
  }
  // malloc(0) may return null, which would be mistaken for lack of memory, so empty music still
  // asks for one byte.
  uint8_t* bytes = static_cast<uint8_t*>(malloc(layout->musicSize > 0 ? layout->musicSize : 1));
  if (bytes == nullptr) return Fail(layout, file, PAYLOAD_NO_MEMORY);
  if (fread(bytes, 1, layout->musicSize, file) != layout->musicSize) {
    free(bytes);
    return Fail(layout, file, PAYLOAD_SHORT_MUSIC);
  }
  // The sink returns nothing, so music it could not store does not stop the show from being read.
  sink(show, layout->musicName, bytes, layout->musicSize, context);
  free(bytes);
  return PAYLOAD_OK;
}

int ReadEntries(SlideShow* show, FILE* file, PayloadLayout* layout) {
  uint8_t countBytes[4];
  layout->countOffset = ftello(file);
  if (fread(countBytes, 1, 4, file) != 4) return Fail(layout, file, PAYLOAD_SHORT_COUNT);
  uint32_t count = PayloadGetU32(countBytes);
  int64_t rest = layout->fileSize - (layout->countOffset + 4);
  // entryCount is a signed 32-bit field, hence the first limit. The product is formed in 64 bits,
  // because a wrapped one could look small enough to pass.
  if (count > INT32_MAX || static_cast<uint64_t>(count) * sizeof(PictureEntry) > static_cast<uint64_t>(rest)) {
    layout->errorOffset = layout->countOffset;
    return PAYLOAD_TOO_MANY_ENTRIES;
  }
  // With no pictures the table stays null and entryCount 0, as the zero-filled record already has
  // them.
  if (count == 0) return PAYLOAD_OK;
  auto* entries = static_cast<PictureEntry*>(calloc(count, sizeof(PictureEntry)));
  if (entries == nullptr) return Fail(layout, file, PAYLOAD_NO_MEMORY);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t raw[sizeof(PictureEntry)];
    if (fread(raw, 1, sizeof raw, file) != sizeof raw) {
      // The table is handed to the show only once it is complete, so a failure here must free it
      // and PayloadRelease never sees a half-read one.
      free(entries);
      return Fail(layout, file, PAYLOAD_TOO_MANY_ENTRIES);
    }
    memcpy(entries[i].name, raw, SHOW_NAME_SIZE);
    entries[i].name[SHOW_NAME_SIZE - 1] = '\0';
    // The offset is taken as stored; whether it lies inside the file shows when the record is
    // read.
    entries[i].recordOffset = PayloadGetU32(raw + SHOW_NAME_SIZE);
  }
  show->entries = entries;
  show->entryCount = static_cast<int32_t>(count);
  return PAYLOAD_OK;
}

// The block may only lie between the table and the lowest record offset.
void ReadExtension(SlideShow* show, FILE* file, PayloadLayout* layout) {
  int64_t tableEnd = layout->countOffset + 4 + static_cast<int64_t>(show->entryCount) * sizeof(PictureEntry);
  int64_t limit = layout->fileSize;
  // Offsets need not ascend, so the whole table is searched. In a file of 5000 bytes with records
  // at 900 and 700 the limit is 700; without pictures it is the file's end.
  for (int32_t i = 0; i < show->entryCount; ++i) {
    if (show->entries[i].recordOffset < limit) limit = show->entries[i].recordOffset;
  }
  ExtensionRead(file, tableEnd, limit, show->entryCount, &show->extension, &layout->extension);
}

}  // namespace

// The window slides one byte at a time, so the first match at or after
// `start` is found even when it overlaps a partial match before it.
int PayloadFindMagic(FILE* file, int64_t start, int64_t* magicOffset) {
  if (start < 0 || fseeko(file, start, SEEK_SET) != 0) return PAYLOAD_NO_MAGIC;
  char window[PAYLOAD_MAGIC_SIZE];
  if (fread(window, 1, sizeof window, file) != sizeof window) return PAYLOAD_NO_MAGIC;
  int64_t position = start;
  // The window always holds the ten bytes from `position` on. For "VVORLIX-SCR" at start 0 the
  // first window ends in C and differs; one more byte makes it match at position 1. The file is
  // then right behind the magic, where PayloadRead reads the header.
  while (memcmp(window, PAYLOAD_MAGIC, sizeof window) != 0) {
    int next = getc(file);
    if (next == EOF) return PAYLOAD_NO_MAGIC;
    memmove(window, window + 1, sizeof window - 1);
    window[sizeof window - 1] = static_cast<char>(next);
    ++position;
  }
  *magicOffset = position;
  return PAYLOAD_OK;
}

int PayloadRead(SlideShow* show, FILE* file, int64_t start, PayloadMusicSink sink, void* context,
                PayloadLayout* layout) {
  PayloadLayout local;
  // A local layout stands in for a null one, so the helpers can write to it without checking.
  if (layout == nullptr) layout = &local;
  memset(layout, 0, sizeof *layout);
  // Zero is a valid offset, so parts not reached are marked -1.
  layout->magicOffset = -1;
  layout->musicOffset = -1;
  layout->countOffset = -1;
  layout->extension.offset = -1;
  // Set before anything can fail; the file is never closed here, so after an error the caller
  // closes it and clears this pointer.
  show->file = file;
  show->current = -1;
  layout->fileSize = FileSize(file);
  if (layout->fileSize < 0) return PAYLOAD_IO_ERROR;
  if (PayloadFindMagic(file, start, &layout->magicOffset) != PAYLOAD_OK) {
    layout->errorOffset = layout->fileSize;
    return PAYLOAD_NO_MAGIC;
  }
  uint8_t header[PAYLOAD_HEADER_SIZE];
  if (fread(header, 1, sizeof header, file) != sizeof header) return Fail(layout, file, PAYLOAD_SHORT_HEADER);
  DecodeHeader(show, header);
  if (show->flags & SHOW_MUSIC) {
    int result = ReadMusic(show, file, sink, context, layout);
    if (result != PAYLOAD_OK) return result;
  }
  // By now the sink may have run, so a failure from here on leaves its work for the caller to
  // undo.
  int result = ReadEntries(show, file, layout);
  if (result != PAYLOAD_OK) return result;
  ReadExtension(show, file, layout);
  show->current = -1;
  show->flags |= SHOW_CENTER_WINDOW | SHOW_POPUP;
  return PAYLOAD_OK;
}

int PayloadReadRecord(SlideShow* show, const PictureEntry* entry) {
  FILE* file = show->file;
  // Cleared first, so that a failed read does not leave the previous picture's caption standing.
  show->captionText[0] = '\0';
  uint8_t lengthBytes[4];
  if (fseeko(file, entry->recordOffset, SEEK_SET) != 0 || fread(lengthBytes, 1, 4, file) != 4) {
    return PAYLOAD_BAD_RECORD;
  }
  uint32_t length = PayloadGetU32(lengthBytes);
  // The stored length counts the NUL, so "abc" has length 4. A length equal to SHOW_CAPTION_SIZE
  // keeps one byte less and the seek below skips the last one.
  size_t kept = length < SHOW_CAPTION_SIZE ? length : SHOW_CAPTION_SIZE - 1;
  size_t got = fread(show->captionText, 1, kept, file);
  show->captionText[got] = '\0';
  if (got != kept) return PAYLOAD_BAD_RECORD;
  if (length > kept && fseeko(file, static_cast<off_t>(length - kept), SEEK_CUR) != 0) return PAYLOAD_BAD_RECORD;
  return PAYLOAD_OK;
}

int PayloadStreamBounds(const SlideShow* show, const PictureEntry* entry, PayloadStreamSpan* span) {
  FILE* file = show->file;
  const int64_t fileSize = file ? FileSize(file) : -1;
  uint8_t lengthBytes[4];
  if (fileSize < 0 || fseeko(file, entry->recordOffset, SEEK_SET) != 0 || fread(lengthBytes, 1, 4, file) != 4)
    return PAYLOAD_BAD_RECORD;
  // Widened to 64 bits so the sum cannot wrap. A record at 1000 with length 6 starts its stream at
  // 1010; with other records at 500 and 3000, the end is 3000.
  span->start = int64_t(entry->recordOffset) + 4 + PayloadGetU32(lengthBytes);
  span->end = fileSize;
  for (int32_t k = 0; k < show->entryCount; ++k) {
    const int64_t other = show->entries[k].recordOffset;
    // Entries sharing this record's offset are passed over, as is the entry itself, or the span
    // would end before it began.
    if (other > int64_t(entry->recordOffset) && other < span->end) span->end = other;
  }
  // This also refuses a text length that reaches past the next record or the file's end.
  return span->end > span->start ? PAYLOAD_OK : PAYLOAD_BAD_RECORD;
}

// Leaves `show->file` open for the caller. Since the pointer is nulled, a second call frees
// nothing twice.
void PayloadRelease(SlideShow* show) {
  free(show->entries);
  show->entries = nullptr;
  show->entryCount = 0;
  ShowExtensionRelease(&show->extension);
}

// The texts are string literals, so the caller must not free them.
const char* PayloadResultText(int result) {
  switch (result) {
    case PAYLOAD_OK: return "ok";
    case PAYLOAD_NO_MAGIC: return "no payload (the magic \"VORLIX-SCR\" is missing)";
    case PAYLOAD_SHORT_HEADER: return "the file ends inside the header";
    case PAYLOAD_SHORT_MUSIC: return "the file ends inside the music block";
    case PAYLOAD_MUSIC_TOO_LARGE: return "the music size is larger than the rest of the file";
    case PAYLOAD_SHORT_COUNT: return "the file ends inside the entry count";
    case PAYLOAD_TOO_MANY_ENTRIES: return "the entry table runs past the end of the file";
    case PAYLOAD_NO_MEMORY: return "out of memory";
    case PAYLOAD_BAD_RECORD: return "the image record lies outside the file or ends inside its caption";
    case PAYLOAD_IO_ERROR: return "read or write error";
    case PAYLOAD_TOO_LARGE: return "the show would exceed 4 GiB, which 32-bit record offsets cannot address";
    case PAYLOAD_BAD_SOURCE: return "a source file cannot be read or changed while being packed";
    default: return "unknown error";
  }
}
