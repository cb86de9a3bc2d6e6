// The player cannot know a fixed offset for its payload, since every build
// links to another size; the end of its own ELF (or PE) image is the one place
// that lies past its copy of the magic and not beyond the appended payload.
// A file that is no executable at all holds no copy of the player and is all
// payload, scanned from its first byte: a web page hands its player exactly
// the show's bytes as its file.
#include "payload_own.h"

#include <cstdio>
#include <vector>

#include "image_end.h"
#include "music_extract.h"
#include "payload_reader.h"

namespace {

// Longest own path tried: the longest a Windows path can be, well past any
// path this system allows.
constexpr DWORD MAX_OWN_PATH = 32768;

// The module's file name at its full length: a buffer that was filled to the
// brim may have cut the name, so it is tried again twice as large. The wide
// form names the file whatever its characters; the ANSI one could not.
bool OwnPath(std::vector<WCHAR>* path) {
  for (DWORD size = SHOW_PATH_SIZE; size <= MAX_OWN_PATH; size *= 2) {
    path->assign(size, 0);
    const DWORD length = GetModuleFileNameW(nullptr, path->data(), size);
    if (length == 0) return false;
    if (length < size) return true;
  }
  return false;
}

}  // namespace

int PayloadReadOwn(SlideShow* show) {
  std::vector<WCHAR> path;
  if (!OwnPath(&path)) return PAYLOAD_IO_ERROR;
  FILE* file = _wfopen(path.data(), L"rb");
  if (file == nullptr) return PAYLOAD_IO_ERROR;
  int64_t start = ExecutableImageClaimedEnd(file) < 0 ? 0 : ExecutableImageEnd(file);
  int result = start < 0 ? PAYLOAD_NO_MAGIC : PayloadRead(show, file, start, MusicExtractSink, nullptr, nullptr);
  if (result != PAYLOAD_OK) {
    // A show that cannot be read may have had its music written already.
    MusicRemove(show->musicPath);
    PayloadRelease(show);
    show->file = nullptr;
    fclose(file);
  }
  return result;
}
