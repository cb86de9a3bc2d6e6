// Music made playable on a stock Windows PC: DirectShow there has no decoder
// for Ogg Vorbis, Opus, FLAC and the like, so a show for Windows carries such
// music as MP3, made at pack time with GStreamer's LAME encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Decodes `path` with whatever GStreamer decoder takes it and encodes it as
// MP3 (192 kbit/s, constant rate) into `mp3`; false with a reason in `error`.
bool TranscodeToMp3(const std::string& path, std::vector<uint8_t>* mp3, std::string* error);
