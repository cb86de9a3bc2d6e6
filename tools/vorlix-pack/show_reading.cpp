// The scan starts at the end of the file's ELF or PE image, as the player's
// does; a file that is neither is scanned from its first byte, so a bare
// payload can be inspected too.
#include "show_reading.h"

#include <algorithm>

#include "image_end.h"

namespace {

int ReadU16(FILE* file) {
  int high = getc(file), low = getc(file);
  return high == EOF || low == EOF ? -1 : high << 8 | low;
}

// Walks the markers up to the first frame header (SOF0..SOF15 but DHT, JPG, DAC).
void FindDimensions(FILE* file, EntryInfo* entry) {
  if (fseeko(file, entry->jpegOffset, SEEK_SET) != 0 || ReadU16(file) != 0xFFD8) return;
  int64_t end = entry->jpegOffset + entry->jpegSize;
  while (ftello(file) + 4 <= end) {
    int mark = getc(file);
    if (mark != 0xFF) return;
    int kind;
    while ((kind = getc(file)) == 0xFF) {}
    if (kind == EOF || kind == 0xD9 || kind == 0xDA) return;
    int length = ReadU16(file);
    if (length < 2) return;
    bool frame = kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
    if (frame) {
      getc(file);
      entry->height = ReadU16(file);
      entry->width = ReadU16(file);
      return;
    }
    if (fseeko(file, length - 2, SEEK_CUR) != 0) return;
  }
}

void ResolveEntries(OpenShow* open) {
  SlideShow* show = &open->show;
  std::vector<int64_t> starts;
  for (int32_t i = 0; i < show->entryCount; ++i) starts.push_back(show->entries[i].recordOffset);
  std::sort(starts.begin(), starts.end());
  for (int32_t i = 0; i < show->entryCount; ++i) {
    EntryInfo entry{};
    entry.result = PayloadReadRecord(show, &show->entries[i]);
    entry.caption = show->captionText;
    if (entry.result == PAYLOAD_OK) {
      entry.jpegOffset = ftello(show->file);
      auto next = std::upper_bound(starts.begin(), starts.end(), static_cast<int64_t>(show->entries[i].recordOffset));
      int64_t end = next == starts.end() ? open->layout.fileSize : std::min(*next, open->layout.fileSize);
      entry.jpegSize = std::max<int64_t>(0, end - entry.jpegOffset);
      if (entry.jpegSize == 0) entry.result = PAYLOAD_BAD_RECORD;
      else FindDimensions(show->file, &entry);
    }
    open->entries.push_back(entry);
  }
}

}  // namespace

int OpenShowFile(const std::string& path, OpenShow* open) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return PAYLOAD_IO_ERROR;
  open->scanStart = std::max<int64_t>(0, ExecutableImageEnd(file));
  int result = PayloadRead(&open->show, file, open->scanStart, nullptr, nullptr, &open->layout);
  if (result == PAYLOAD_OK) ResolveEntries(open);
  return result;
}

void CloseShow(OpenShow* open) {
  if (open->show.file != nullptr) fclose(open->show.file);
  open->show.file = nullptr;
  PayloadRelease(&open->show);
}
