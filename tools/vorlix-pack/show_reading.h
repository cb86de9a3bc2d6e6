// A show opened for inspection: the payload read as the player reads it, and
// each entry's record resolved to its caption and the extent of its JPEG
// stream (up to the next record or the end of the file, since the format
// stores no JPEG size).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "payload_reader.h"

struct EntryInfo {
  int result;            // PAYLOAD_OK or why the record cannot be read
  std::string caption;   // ANSI, as stored
  int64_t jpegOffset;
  int64_t jpegSize;
  int32_t width;         // from the frame header; 0 when not found
  int32_t height;
};

struct OpenShow {
  SlideShow show{};
  PayloadLayout layout{};
  int64_t scanStart = 0;
  std::vector<EntryInfo> entries;
};

// Reads the show at `path` into `open`; returns a PayloadResult.
int OpenShowFile(const std::string& path, OpenShow* open);
void CloseShow(OpenShow* open);
