// Where the music of an MP3 begins and ends among its decoded samples. An
// MP3 encoder starts with a delay and pads its last frame, and a decoder
// adds a delay of its own: played as it stands, a looping MP3 is heard with
// a short silence at each end. An encoder that knows this writes the delay
// and the padding into its first frame (an Info or Xing frame with a LAME
// extension); read from there, a player can play just the music.
//
// The reader looks at a bounded prefix of the file and trusts nothing in it:
// a missing, damaged or cut-short tag gives "no trimming", never more.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlix {

struct Mp3Music {
  bool found = false;        // false: no usable tag, play every sample
  int32_t sampleRate = 0;    // Hz
  int64_t firstSample = 0;   // the first decoded sample that is music
  int64_t endSample = 0;     // one past the last one
  int64_t decodedSamples = 0;  // all that its frames decode to, silence included
  int64_t samplesPerFrame = 0;
};

// How many bytes of the file's start to give Mp3MusicFromTag, after the
// ID3v2 tag if there is one: more than the largest first frame.
constexpr size_t kMp3TagBytes = 4096;

// The length of an ID3v2 tag at the start of `head` (header, body and
// footer), or 0 when `head` does not start with one.
size_t Id3v2Length(const uint8_t* head, size_t size);

// Reads the Info/Xing frame with its LAME extension at the start of `frame`
// (the file's first audio frame).
Mp3Music Mp3MusicFromTag(const uint8_t* frame, size_t size);

}  // namespace vorlix
