// --info: a show's settings, music and entries (plainly or as JSON), read
// with the player's own reader; with --check every picture is decoded too.
#pragma once

#include <string>

// Returns the exit code: 0, or 1 with a message saying what is wrong and where.
// `check` decodes every picture as the player would and names each that would not show.
int ShowInfo(const std::string& show, bool json, bool check);
