// A show as one web page: the page template built beside the tools
// (vorlix.html, the player compiled to WebAssembly) with the payload put in
// as base64, where the template holds an empty place for it. The payload is
// written as for a file of its own, so its record offsets count from its own
// first byte; the page hands exactly those bytes to the player as its file.
// Beside it go the built-in faces the show's texts take (the page's player has none
// built in) and where the first picture lies, for the page's start screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "slide_show.h"

// True when `file` (at any position) is a page made from the template: it
// holds the place of the show.
bool WebPageIs(FILE* file);

// Writes the page into `out`: the template `page` with `payload` (read from
// its first byte to its end) and the caption faces `settings` asks for.
// False with `error` set when the template has no place for a show or a
// read or write fails (errno tells which).
bool WebPageWrite(FILE* page, FILE* payload, const SlideShow& settings, FILE* out, std::string* error);

// The payload of page `file` decoded into a new temporary file, positioned
// at its start; null with `error` set when the page holds none or it is not
// base64.
FILE* WebPagePayload(FILE* file, std::string* error);
