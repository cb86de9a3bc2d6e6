// The payload reader on arbitrary bytes: the scan, the header, the music
// block, the table, the extension block and every image record, plus the
// executable-image parser. Bytes that begin with the extension magic are also
// decoded as a block on their own, so that the fuzzer reaches the block's
// records without first having to build a payload around them.
// Every allocation the reader makes is bounded by the input's own size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "image_end.h"
#include "payload_reader.h"

namespace {

void TouchMusic(SlideShow*, const char* name, const uint8_t* bytes, uint32_t size, void* context) {
  auto* sum = static_cast<unsigned*>(context);
  *sum += static_cast<unsigned>(strlen(name));
  for (uint32_t i = 0; i < size; ++i) *sum += bytes[i];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  ExecutableImageEnd(file);
  unsigned sum = 0;
  ShowExtension alone{};
  if (ExtensionDecode(data, size, 1 << 16, &alone, nullptr) == EXTENSION_READ) {
    for (int32_t i = 0; i < alone.pictureCount; ++i) sum += alone.pictures[i].motion;
  }
  ShowExtensionRelease(&alone);
  SlideShow show{};
  PayloadLayout layout;
  if (PayloadRead(&show, file, 0, TouchMusic, &sum, &layout) == PAYLOAD_OK) {
    for (int32_t i = 0; i < show.entryCount; ++i) {
      const PictureExtra* extra = ShowPictureExtra(&show.extension, i);
      if (extra != nullptr) sum += extra->effect + extra->motion;
    }
    for (int32_t i = 0; i < show.entryCount && i < 256; ++i) {
      if (PayloadReadRecord(&show, &show.entries[i]) != PAYLOAD_OK) continue;
      sum += static_cast<unsigned>(strlen(show.captionText));
      if (getc(file) == 0xFF) ++sum;
    }
  }
  PayloadRelease(&show);
  fclose(file);
  return static_cast<int>(sum & 0);
}
