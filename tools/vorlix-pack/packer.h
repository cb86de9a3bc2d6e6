// What making one show gathers as it goes: the options, the pictures and
// their texts, the counts for the summary, the music made for the target
// and the extension block's pictures; and how it reports. Each step of
// PackShow (pack_show.cpp) has its own file and works on this record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pack_options.h"
#include "picture_prepare.h"
#include "story_plan.h"

struct Picture {
  std::string path;
  std::string shown;    // the path inside the folder given, or the file's name
  std::string name;     // ANSI
  std::string caption;  // ANSI
  StoryColumns columns; // the captions file's further columns
  PreparedPicture prepared;
};

struct Counts {
  int rotated = 0, converted = 0, reduced = 0, skipped = 0, colourConverted = 0;
  uint64_t sourceBytes = 0;
};

struct Packer {
  const PackOptions& options;
  std::vector<Picture> pictures;
  int failures = 0;
  Counts counts;
  std::string outputPath;  // the regular file -o names, or leads to
  std::vector<uint8_t> mp3;       // the music made into MP3 for Windows, or the pieces joined
  std::string transcodedFrom;     // its own format then, for the summary
  std::string joinedInto;         // the joined music's format, for the summary
  double joinedSeconds = 0;       // and its length, which --fit-to-music shares out
  std::vector<PictureExtra> extras;  // the extension block's pictures, once planned

  void Warn(const std::string& message) const {
    if (!options.quiet) fprintf(stderr, "vorlix-pack: warning: %s\n", message.c_str());
  }
  static void Error(const std::string& message) { fprintf(stderr, "vorlix-pack: %s\n", message.c_str()); }
  // A picture that cannot go into the show: an error, or skipped with --keep-going.
  void Refuse(const std::string& message) {
    if (options.keepGoing) {
      Warn(message + ", skipped");
      ++counts.skipped;
    } else {
      Error(message);
      ++failures;
    }
  }
};
