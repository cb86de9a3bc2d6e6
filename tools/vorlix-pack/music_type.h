// Whether a media decoder on this machine will know the music: GStreamer's
// type finding on the file's first bytes, as the player's pipeline does.
#pragma once

#include <string>

// True when a type is found (its name in `type`); false also when GStreamer
// cannot start, with `type` empty.
bool MusicTypeKnown(const std::string& path, std::string* type);
