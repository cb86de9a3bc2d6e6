// Several pieces of music made into the one music file a show carries, so
// that every player, old or new, still finds a single file and plays the
// pieces one after the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music_type.h"

enum class JoinedFormat { Mp3, OggVorbis, Flac };

// What the joined music is written as. MP3 for a show for Windows (a stock
// Windows plays MP3, PCM WAV and MIDI only) and for the web page (every
// browser plays MP3), and when every piece is MP3 already; otherwise FLAC
// when every piece is lossless (PCM WAV, FLAC), which loses nothing, and
// Ogg Vorbis for a mix that holds lossy pieces, which stays small. FLAC
// and Vorbis keep the music's length to the sample, which a looping show
// needs to start again without a gap (an MP3 encoder pads both ends).
JoinedFormat JoinedFormatFor(bool windowsOrWeb, const std::vector<MusicFormat>& pieces);

const char* JoinedFormatName(JoinedFormat format);       // "MP3", "Ogg Vorbis", "FLAC"
const char* JoinedFormatExtension(JoinedFormat format);  // ".mp3", ".ogg", ".flac"

// Decodes `paths` in order with whatever GStreamer decoders take them and
// encodes them, one after the other, into `joined` (44.1 kHz stereo);
// `seconds` is the length of the sound that went in. False with a reason
// that names the piece at fault in `error`.
bool JoinMusic(const std::vector<std::string>& paths, JoinedFormat format, std::vector<uint8_t>* joined,
               double* seconds, std::string* error);
