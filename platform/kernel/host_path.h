// Paths between the callers' text (ANSI, Windows-1252, or UTF-16) and the
// names this system's files have (UTF-8 by convention, any bytes in fact). Every service that hands a path to the system
// or gets one from it converts through here, so a path that comes out of one
// service and goes into another names the same file.
#pragma once

#include <string>

#include "win32/types.h"

namespace vorlix {

// Always succeeds: every Windows-1252 byte has a character.
std::string AnsiPathToHost(const char* ansi);
// False when the system's name is not UTF-8 or holds a character that has no
// Windows-1252 byte; such a path could not be handed back unchanged.
bool HostPathToAnsi(const std::string& host, std::string* ansi);

// A name's bytes as UTF-16 and back, losing nothing: UTF-8 sequences become
// their characters, and every byte that is not part of one becomes the lone
// surrogate U+DC80 + (byte - 0x80), which no valid name holds; the way back
// turns those into the bytes again. So a file whose name is not UTF-8 is
// still named by the wide services.
std::basic_string<WCHAR> HostPathToWide(const std::string& host);
std::string WidePathToHost(const WCHAR* wide);

}  // namespace vorlix
