// Any bytes as the start of an MP3: an ID3v2 tag's length and the music an
// Info/Xing tag places, read without reading past the bytes, and a found
// music always a stretch of the decoded samples.
#include <cstddef>
#include <cstdint>

#include "media/mp3_gapless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t id3 = vorlix::Id3v2Length(data, size);
  if (id3 != 0 && (id3 < 10 || id3 > 10 + 0x0FFFFFFF + 10)) __builtin_trap();
  // As the graph reads a file: the first frame follows the ID3v2 tag.
  const size_t skip = id3 < size ? id3 : size;
  const vorlix::Mp3Music music = vorlix::Mp3MusicFromTag(data + skip, size - skip);
  if (music.found && (music.sampleRate < 8000 || music.sampleRate > 48000 || music.firstSample < 0 ||
                      music.firstSample >= music.endSample || music.endSample > music.decodedSamples))
    __builtin_trap();
  return 0;
}
