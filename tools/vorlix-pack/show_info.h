// Looking into a show with the player's own reader: --info describes its
// settings, music and entries (plainly or as JSON), --extract writes the
// pictures, their captions and the music back out.
#pragma once

#include <string>

// Both return the exit code: 0, or 1 with a message saying what is wrong and where.
// `check` decodes every picture as the player would and names each that would not show.
int ShowInfo(const std::string& show, bool json, bool check);
// Writes nothing when any target exists, unless `force`.
int ShowExtract(const std::string& show, const std::string& folder, bool force);
