// --extract: the pictures, their captions and the music written back out of
// a show, as files that packing the folder again makes the same show from.
#pragma once

#include <string>

// Returns the exit code: 0, or 1 with a message saying what is wrong and
// where. Writes nothing when any target exists, unless `force`.
int ShowExtract(const std::string& show, const std::string& folder, bool force);
