// What the music is: GStreamer's type finding on the file's first bytes, as
// the player's pipeline does, refined by the container's own header where
// the type alone does not say what a Windows PC can play (the codec inside
// an Ogg or WAV file, MP3 behind an ID3 tag).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct MusicFormat {
  bool found = false;         // type finding recognised it
  std::string type;           // the media type ("application/ogg"); empty when none
  std::string name;           // for people: "MP3", "PCM WAV", "Ogg Vorbis", ...
  bool windowsPlays = false;  // MP3, PCM WAV or MIDI, which a stock Windows plays without added decoders
};

// The format of music whose first bytes are `head`; not found also when
// GStreamer cannot start.
MusicFormat MusicFormatOf(const uint8_t* head, size_t size);

// The same for a file; not found when it cannot be read.
MusicFormat MusicFileFormat(const std::string& path);
