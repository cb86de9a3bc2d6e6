// Turning the command line's PICTURE|FOLDER arguments into picture files: a
// folder stands for its picture files (by extension) in natural name order.
#pragma once

#include <string>
#include <vector>

// "img2" before "img10"; digit runs compare by value, the rest byte by byte.
bool NaturalLess(const std::string& a, const std::string& b);

// Appends the pictures of `inputs`; on failure sets `error` naming the input.
// Anything that is not a regular file (a FIFO, a device), named directly or
// found in a folder under a picture's name, is an error, or with `keepGoing`
// a warning in `warnings`.
bool CollectPictures(const std::vector<std::string>& inputs, bool keepGoing, std::vector<std::string>* pictures,
                     std::vector<std::string>* warnings, std::string* error);
