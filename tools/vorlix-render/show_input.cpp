// A show is any executable with a payload behind its image, ELF or PE alike,
// so a show packed for Windows renders here as well.
#include "show_input.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image_end.h"
#include "payload_reader.h"

namespace {

// PayloadRead calls this with the ShowInput that ReadShowInput gave as context; the bytes are
// copied, so nothing here points into the reader's memory.
void KeepMusic(SlideShow*, const char* name, const uint8_t* bytes, uint32_t size, void* context) {
  auto* input = static_cast<ShowInput*>(context);
  input->musicName = name;
  input->music.assign(bytes, bytes + size);
}

}  // namespace

bool ReadShowInput(const std::string& path, ShowInput* input, std::string* error) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) {
    *error = path + ": " + strerror(errno);
    return false;
  }
  auto* show = static_cast<SlideShow*>(calloc(1, sizeof(SlideShow)));
  if (!show) {
    fclose(file);
    *error = path + ": out of memory";
    return false;
  }
  const int64_t start = ExecutableImageEnd(file);
  // A negative `start` means no image end was found; the reader is then skipped and the file
  // reported like one without a payload.
  const int result = start < 0 ? PAYLOAD_NO_MAGIC : PayloadRead(show, file, start, KeepMusic, input, nullptr);
  if (result != PAYLOAD_OK) {
    *error = path + ": not a show that can be read: " + PayloadResultText(result);
  } else if (show->entryCount <= 0) {
    *error = path + ": the show holds no pictures";
  } else {
    // The file is left open on success; ReleaseShowInput closes the one held in the record.
    input->show = show;
    return true;
  }
  PayloadRelease(show);
  free(show);
  fclose(file);
  // The music may have arrived before a later part failed, so it is dropped with the record.
  input->music.clear();
  return false;
}

ShowInput::~ShowInput() { ReleaseShowInput(this); }

// Does nothing after TakeShow or a second time, since both leave `show` null.
void ReleaseShowInput(ShowInput* input) {
  if (!input->show) return;
  if (input->show->file) fclose(input->show->file);
  PayloadRelease(input->show);
  free(input->show);
  input->show = nullptr;
}
