// Turning the command line's PICTURE|FOLDER arguments into picture files: a
// folder stands for its picture files (by extension) in natural name order,
// and with `recursive` for those of its sub-folders too, in natural order of
// their paths inside it.
#pragma once

#include <string>
#include <vector>

// "img2" before "img10"; digit runs compare by value, the rest byte by byte.
bool NaturalLess(const std::string& a, const std::string& b);

struct PictureFile {
  std::string path;   // as the tool opens it
  std::string shown;  // inside the folder given ("2021/a.jpg"), or the file's name when named directly
};

struct PictureCollection {
  std::vector<PictureFile> pictures;
  std::vector<std::string> warnings;     // special files skipped under keepGoing
  std::vector<std::string> notPictures;  // files of a folder no loader takes, by extension
  std::vector<std::string> subFolders;   // folders left out without recursion
};

// Appends the pictures of `inputs`; on failure sets `error` naming the input.
// Anything that is not a regular file (a FIFO, a device), named directly or
// found in a folder under a picture's name, is an error, or with `keepGoing`
// a warning.
bool CollectPictures(const std::vector<std::string>& inputs, bool keepGoing, bool recursive,
                     PictureCollection* collection, std::string* error);
