// The parts of a file's path that captions, names and summaries show.
#pragma once

#include <string>

// The last component: "b.jpg" for "a/b.jpg"; empty for a path ending in '/'.
std::string BaseName(const std::string& path);
// The path without the extension of its last component: "a/b" for
// "a/b.jpg"; a name that only starts with a dot (".hidden") has none.
std::string WithoutExtension(const std::string& path);
