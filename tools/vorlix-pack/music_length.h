// How long the music plays, as the player's media framework decodes it: the
// length --fit-to-music shares out among the pictures.
#pragma once

#include <string>

// The length in seconds; false with `error` when GStreamer cannot start or
// does not know the music's length.
bool MusicLength(const std::string& path, double* seconds, std::string* error);
