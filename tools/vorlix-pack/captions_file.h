// The captions file: one line "PICTURE<TAB>CAPTION" a picture (further
// columns may follow, each after a tab), PICTURE being a source path or a
// file name. A caption may hold tabs, line breaks and backslashes, so the
// file writes them as \t, \n, \r and \\; --extract writes it so and
// --caption reads it back to exactly the captions extracted.
#pragma once

#include <string>

std::string EscapeCaption(const std::string& caption);

// The inverse of EscapeCaption; any other backslash stands for itself, so a
// file written by hand with a path such as C:\photos keeps it.
std::string UnescapeCaption(const std::string& text);
