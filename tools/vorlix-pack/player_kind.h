// Which machine a player (or a show, which is a copy of one) is built for,
// read from its ELF or PE header: what --info reports and what --target
// checks a player against.
#pragma once

#include <cstdio>

// WebPage: a page made from the web page template (web_page.h), not read here.
enum class PlayerKind { Unknown, LinuxX8664, LinuxArm64, LinuxOther, WindowsX8664, WindowsOther, WebPage };

// The kind of the program in `file`; the file position is left where it was.
PlayerKind PlayerKindOf(FILE* file);
// "Linux x86-64", "Linux ARM64", "Windows x86-64", "Linux (another machine)",
// ...; "unknown" for Unknown.
const char* PlayerKindName(PlayerKind kind);
// The kind this tool itself is (the machine's own Linux player).
PlayerKind OwnPlayerKind();
