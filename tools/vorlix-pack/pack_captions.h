// The captions and names stored for the pictures, once their order is
// known ({n} and {count} depend on it): from the file name, a template, or
// a captions file of "PICTURE<TAB>CAPTION" lines (captions_file.h).
#pragma once

#include <string>

#include "packer.h"

// Whether --caption names a captions file.
bool CaptionsFromFile(const std::string& caption);

// Sets each picture's name and caption, converted to the show's
// Windows-1252; a picture whose texts do not fit is refused (Packer::Refuse).
// False when the captions file cannot be read or a line of it is wrong.
bool PackCaptions(Packer* p);
