// The player cannot know a fixed offset for its payload, since every build
// links to another size; the end of its own ELF (or PE) image is the one place
// that lies past its copy of the magic and not beyond the appended payload.
#include "payload_own.h"

#include <cstdio>

#include "image_end.h"
#include "music_extract.h"
#include "payload_reader.h"

int PayloadReadOwn(SlideShow* show) {
  char path[SHOW_PATH_SIZE];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return PAYLOAD_IO_ERROR;
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return PAYLOAD_IO_ERROR;
  int64_t start = ExecutableImageEnd(file);
  int result = start < 0 ? PAYLOAD_NO_MAGIC : PayloadRead(show, file, start, MusicExtractSink, nullptr, nullptr);
  if (result != PAYLOAD_OK) {
    PayloadRelease(show);
    show->file = nullptr;
    fclose(file);
  }
  return result;
}
