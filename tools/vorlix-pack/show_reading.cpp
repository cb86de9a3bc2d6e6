// The scan starts at the end of the file's ELF or PE image, as the player's
// does; a file that is neither is scanned from its first byte, so a bare
// payload can be inspected too. A program cut short is not scanned from its
// first byte: that would take the player's own copy of the magic for a show.
// A web page's show is decoded into a temporary file first and read from
// there, its offsets counting from that payload's first byte as the page's
// player counts them.
#include "show_reading.h"

#include <algorithm>

#include "image_end.h"
#include "input_file.h"
#include "jpeg_frame.h"
#include "web_page.h"

namespace {

void FindDimensions(FILE* file, EntryInfo* entry) {
  JpegFrame frame;
  if (fseeko(file, entry->jpegOffset, SEEK_SET) != 0) return;
  if (!JpegReadFrame(file, entry->jpegOffset + entry->jpegSize, &frame)) return;
  entry->width = frame.width;
  entry->height = frame.height;
  entry->headerFound = frame.width > 0 && frame.height > 0;
  uint64_t samples = static_cast<uint64_t>(frame.width) * static_cast<uint64_t>(frame.height);
  uint64_t row = (static_cast<uint64_t>(frame.width) * (frame.components == 1 ? 1 : 3) + 3) & ~uint64_t{3};
  entry->decodeBytes = row * static_cast<uint64_t>(frame.height) +
                       (frame.progressive ? samples * 2 * static_cast<uint64_t>(frame.components) : 0);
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
  FILE* file = OpenInputFile(path, nullptr, &open->openError);
  if (file == nullptr) return PAYLOAD_IO_ERROR;
  open->imageEnd = ExecutableImageClaimedEnd(file);
  open->player = PlayerKindOf(file);
  if (open->imageEnd < 0 && WebPageIs(file)) {
    std::string error;
    FILE* payload = WebPagePayload(file, &error);
    fclose(file);
    if (!payload) {
      open->openError = path + ": " + error;
      return PAYLOAD_IO_ERROR;
    }
    file = payload;
    open->player = PlayerKind::WebPage;
  }
  open->scanStart = std::max<int64_t>(0, open->imageEnd);
  if (fseeko(file, 0, SEEK_END) == 0 && open->imageEnd > ftello(file)) {
    open->cutShort = true;
    open->layout.fileSize = ftello(file);
    fclose(file);
    return PAYLOAD_NO_MAGIC;
  }
  int result = PayloadRead(&open->show, file, open->scanStart, nullptr, nullptr, &open->layout);
  if (result == PAYLOAD_OK) ResolveEntries(open);
  return result;
}

OpenShow::~OpenShow() { CloseShow(this); }

int ReportOpenFailure(const std::string& show, const OpenShow& open, int result) {
  if (result == PAYLOAD_IO_ERROR && !open.openError.empty()) {
    fprintf(stderr, "vorlix-pack: %s\n", open.openError.c_str());
  } else if (open.cutShort) {
    fprintf(stderr, "vorlix-pack: %s: the file is cut short: its program ends at offset %lld, the file has %lld bytes\n",
            show.c_str(), static_cast<long long>(open.imageEnd), static_cast<long long>(open.layout.fileSize));
  } else {
    fprintf(stderr, "vorlix-pack: %s: %s (at offset %lld)\n", show.c_str(), PayloadResultText(result),
            static_cast<long long>(open.layout.errorOffset));
  }
  return 1;
}

int ReportDamagedEntries(const std::string& path, const OpenShow& open) {
  int damaged = 0;
  for (size_t i = 0; i < open.entries.size(); ++i) {
    if (open.entries[i].result == PAYLOAD_OK) continue;
    fprintf(stderr, "vorlix-pack: %s: entry %zu: %s (record at offset %u)\n", path.c_str(), i + 1,
            PayloadResultText(open.entries[i].result), open.show.entries[i].recordOffset);
    ++damaged;
  }
  return damaged;
}

void CloseShow(OpenShow* open) {
  if (open->show.file != nullptr) fclose(open->show.file);
  open->show.file = nullptr;
  PayloadRelease(&open->show);
}
