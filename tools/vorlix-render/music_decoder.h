// The show's music decoded to the render's sound format (16-bit stereo at
// 48 kHz), taken a stretch at a time as the frames need it: a file of any
// length costs only a few buffers of memory, and after its end the music
// is silence, so the sound lasts exactly as long as the video.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MusicDecoder;

// Starts decoding `bytes`, which must stay unchanged until the decoder is
// released. Null with a message when the music cannot be decoded at all.
MusicDecoder* MusicDecoderStart(const std::vector<uint8_t>& bytes, std::string* error);
// Fills `out` with the next `sampleFrames` sample frames (interleaved
// stereo), silence where the music has ended. A music without a decoder
// (null) is all silence.
void MusicDecoderTake(MusicDecoder* decoder, uint64_t sampleFrames, std::vector<int16_t>* out);
// The decoding error that ended the music early, empty when none.
std::string MusicDecoderError(MusicDecoder* decoder);
void MusicDecoderRelease(MusicDecoder* decoder);

struct MusicDecoderReleaser {
  void operator()(MusicDecoder* decoder) const { MusicDecoderRelease(decoder); }
};
// The decoder's owner: released on every path out.
using MusicDecoderOwner = std::unique_ptr<MusicDecoder, MusicDecoderReleaser>;
