// The payload writer. Offsets are laid out first, so that the entry table can
// be written before the records it points at and a show too large for 32-bit
// offsets is refused before a byte of it is written.
#include "payload_writer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "payload_bytes.h"
#include "payload_extension.h"

namespace {

constexpr size_t COPY_BUFFER_SIZE = 1 << 20;

// Copies a text into a zero-filled field, leaving room for its NUL.
void PutText(uint8_t* field, const char* text, size_t fieldSize) {
  memcpy(field, text, strnlen(text, fieldSize - 1));
}

void EncodeHeader(uint8_t* h, const SlideShow* show, bool withMusic) {
  uint32_t flags = show->flags & ~static_cast<uint32_t>(SHOW_MUSIC);
  if (withMusic) flags |= SHOW_MUSIC;
  memcpy(h, PAYLOAD_MAGIC, PAYLOAD_MAGIC_SIZE);
  uint8_t* f = h + PAYLOAD_MAGIC_SIZE;
  PayloadPutU32(f + 0, flags);
  PayloadPutF32(f + 4, show->delay);
  PayloadPutU32(f + 8, show->backgroundColour);
  PayloadPutU32(f + 12, static_cast<uint32_t>(show->windowMode));
  PayloadPutU32(f + 16, static_cast<uint32_t>(show->windowWidth));
  PayloadPutU32(f + 20, static_cast<uint32_t>(show->windowHeight));
  PayloadPutU32(f + 24, show->effectMask);
  PayloadPutF32(f + 28, show->gamma);
  const CaptionStyle* style = &show->captionStyle;
  memset(f + 32, 0, SHOW_FACE_SIZE);
  PutText(f + 32, style->faceName, SHOW_FACE_SIZE);
  PayloadPutU32(f + 96, static_cast<uint32_t>(style->height));
  PayloadPutU32(f + 100, static_cast<uint32_t>(style->bold));
  PayloadPutU32(f + 104, static_cast<uint32_t>(style->italic));
  PayloadPutU32(f + 108, style->textColour);
  PayloadPutU32(f + 112, style->backgroundColour);
  PayloadPutU32(f + 116, static_cast<uint32_t>(style->transparent));
  PayloadPutU32(f + 120, static_cast<uint32_t>(style->position));
}

bool Put(FILE* out, const void* data, size_t size) { return fwrite(data, 1, size, out) == size; }

// Copies inside the kernel when both ends are files, as cp does, at explicit
// offsets so that the stream's own position is simply moved past the bytes.
// Returns the bytes copied; the caller copies the rest through the buffer.
uint64_t CopyInKernel(FILE* out, FILE* in, uint64_t size) {
  int outFd = fileno(out), inFd = fileno(in);
  if (outFd < 0 || inFd < 0 || fflush(out) != 0) return 0;
  off_t outOffset = ftello(out), inOffset = 0;
  if (outOffset < 0) return 0;
  uint64_t done = 0;
  while (done < size) {
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(size - done, 1u << 30));
    ssize_t n = copy_file_range(inFd, &inOffset, outFd, &outOffset, chunk, 0);
    if (n <= 0) break;
    done += static_cast<uint64_t>(n);
  }
  if (done > 0 && (fseeko(out, outOffset, SEEK_SET) != 0 || fseeko(in, inOffset, SEEK_SET) != 0)) return 0;
  return done;
}

// Appends one source; a file that holds fewer bytes than announced is an
// error, since the offsets already written count on its size.
int CopySource(FILE* out, const PayloadSource* source, std::vector<uint8_t>* buffer) {
  if (source->bytes != nullptr) return Put(out, source->bytes, source->size) ? PAYLOAD_OK : PAYLOAD_IO_ERROR;
  FILE* in = fopen(source->path, "rb");
  if (in == nullptr) return PAYLOAD_BAD_SOURCE;
  uint64_t left = source->size - CopyInKernel(out, in, source->size);
  int result = PAYLOAD_OK;
  while (left > 0 && result == PAYLOAD_OK) {
    size_t chunk = left < buffer->size() ? static_cast<size_t>(left) : buffer->size();
    if (fread(buffer->data(), 1, chunk, in) != chunk) {
      result = PAYLOAD_BAD_SOURCE;
    } else if (!Put(out, buffer->data(), chunk)) {
      result = PAYLOAD_IO_ERROR;
    }
    left -= chunk;
  }
  fclose(in);
  return result;
}

int WriteTable(FILE* out, int64_t base, const PayloadPicture* pictures, int32_t count, size_t extensionSize,
               uint64_t* total) {
  uint64_t offset = static_cast<uint64_t>(base) + 4 + static_cast<uint64_t>(count) * sizeof(PictureEntry) + extensionSize;
  uint8_t countBytes[4];
  PayloadPutU32(countBytes, static_cast<uint32_t>(count));
  if (!Put(out, countBytes, 4)) return PAYLOAD_IO_ERROR;
  for (int32_t i = 0; i < count; ++i) {
    if (offset > UINT32_MAX) return PAYLOAD_TOO_LARGE;
    uint8_t raw[sizeof(PictureEntry)] = {};
    PutText(raw, pictures[i].name, SHOW_NAME_SIZE);
    PayloadPutU32(raw + SHOW_NAME_SIZE, static_cast<uint32_t>(offset));
    if (!Put(out, raw, sizeof raw)) return PAYLOAD_IO_ERROR;
    offset += 4 + strlen(pictures[i].caption) + 1 + pictures[i].jpeg.size;
    *total += pictures[i].jpeg.size;
  }
  return PAYLOAD_OK;
}

int WriteRecord(FILE* out, const PayloadPicture* picture, std::vector<uint8_t>* buffer) {
  size_t length = strlen(picture->caption) + 1;
  uint8_t lengthBytes[4];
  PayloadPutU32(lengthBytes, static_cast<uint32_t>(length));
  if (!Put(out, lengthBytes, 4) || !Put(out, picture->caption, length)) return PAYLOAD_IO_ERROR;
  return CopySource(out, &picture->jpeg, buffer);
}

// Checks that every record offset fits in 32 bits before anything is written.
bool FitsOffsets(int64_t base, const PayloadMusic* music, const PayloadPicture* pictures, int32_t count,
                 size_t extensionSize) {
  uint64_t offset = static_cast<uint64_t>(base) + PAYLOAD_MAGIC_SIZE + PAYLOAD_HEADER_SIZE + 4 +
                    static_cast<uint64_t>(count) * sizeof(PictureEntry) + extensionSize;
  if (music != nullptr) offset += PAYLOAD_MUSIC_HEAD_SIZE + music->data.size;
  if (music != nullptr && music->data.size > UINT32_MAX) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (offset > UINT32_MAX) return false;
    offset += 4 + strlen(pictures[i].caption) + 1 + pictures[i].jpeg.size;
  }
  return true;
}

}  // namespace

int PayloadWrite(FILE* out, const SlideShow* settings, const PayloadMusic* music, const PayloadPicture* pictures,
                 int32_t count, PayloadProgress progress, void* context) {
  if (count < 0 || fseeko(out, 0, SEEK_END) != 0) return PAYLOAD_IO_ERROR;
  int64_t base = ftello(out);
  if (base < 0) return PAYLOAD_IO_ERROR;
  // Only as many picture slots as there are pictures are stored.
  ShowExtension extension = settings->extension;
  if (extension.pictureCount > count) extension.pictureCount = count;
  std::vector<uint8_t> block = ExtensionEncode(&extension);
  if (!FitsOffsets(base, music, pictures, count, block.size())) return PAYLOAD_TOO_LARGE;
  uint8_t header[PAYLOAD_MAGIC_SIZE + PAYLOAD_HEADER_SIZE];
  EncodeHeader(header, settings, music != nullptr);
  if (!Put(out, header, sizeof header)) return PAYLOAD_IO_ERROR;
  std::vector<uint8_t> buffer(COPY_BUFFER_SIZE);
  uint64_t total = 0, done = 0;
  if (music != nullptr) {
    uint8_t head[PAYLOAD_MUSIC_HEAD_SIZE] = {};
    PutText(head, music->name, SHOW_MUSIC_NAME_SIZE);
    PayloadPutU32(head + SHOW_MUSIC_NAME_SIZE, static_cast<uint32_t>(music->data.size));
    if (!Put(out, head, sizeof head)) return PAYLOAD_IO_ERROR;
    int result = CopySource(out, &music->data, &buffer);
    if (result != PAYLOAD_OK) return result;
  }
  int64_t tableBase = ftello(out);
  int result = WriteTable(out, tableBase, pictures, count, block.size(), &total);
  if (result != PAYLOAD_OK) return result;
  if (!block.empty() && !Put(out, block.data(), block.size())) return PAYLOAD_IO_ERROR;
  for (int32_t i = 0; i < count; ++i) {
    result = WriteRecord(out, &pictures[i], &buffer);
    if (result != PAYLOAD_OK) return result;
    done += pictures[i].jpeg.size;
    if (progress != nullptr) progress(done, total, context);
  }
  return fflush(out) == 0 ? PAYLOAD_OK : PAYLOAD_IO_ERROR;
}
