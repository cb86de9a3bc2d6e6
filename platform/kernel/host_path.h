// Paths between the callers' ANSI text (Windows-1252) and the names this
// system's files have (UTF-8). Every service that hands a path to the system
// or gets one from it converts through here, so a path that comes out of one
// service and goes into another names the same file.
#pragma once

#include <string>

namespace vorlix {

// Always succeeds: every Windows-1252 byte has a character.
std::string AnsiPathToHost(const char* ansi);
// False when the system's name is not UTF-8 or holds a character that has no
// Windows-1252 byte; such a path could not be handed back unchanged.
bool HostPathToAnsi(const std::string& host, std::string* ansi);

}  // namespace vorlix
