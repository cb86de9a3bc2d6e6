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
#include "player_kind.h"

struct EntryInfo {
  int result;            // PAYLOAD_OK or why the record cannot be read
  std::string caption;   // ANSI, as stored
  int64_t jpegOffset;
  int64_t jpegSize;
  int32_t width;         // from the frame header; 0 when not found
  int32_t height;
  bool headerFound;      // a frame header was found within the stream
  uint64_t decodeBytes;  // what the player would hold to decode it, from the header
};

// Owns the open file and the tables read: closed when it goes out of scope.
struct OpenShow {
  OpenShow() = default;
  ~OpenShow();
  OpenShow(const OpenShow&) = delete;
  OpenShow& operator=(const OpenShow&) = delete;

  SlideShow show{};
  PayloadLayout layout{};
  int64_t scanStart = 0;
  int64_t imageEnd = -1;   // where the ELF or PE headers say the program ends; -1 when neither
  bool cutShort = false;   // the file ends before its program's image does
  PlayerKind player = PlayerKind::Unknown;  // the machine the show's player is built for
  std::string openError;   // why the file could not be opened, naming it
  std::vector<EntryInfo> entries;
};

// Reads the show at `path` into `open`; returns a PayloadResult
// (PAYLOAD_IO_ERROR with `openError` when the file cannot be opened or is
// no regular file, PAYLOAD_NO_MAGIC when it is cut short).
int OpenShowFile(const std::string& path, OpenShow* open);
void CloseShow(OpenShow* open);

// Says on standard error why OpenShowFile failed with `result`; returns 1, the exit code.
int ReportOpenFailure(const std::string& path, const OpenShow& open, int result);
// Names each entry whose record cannot be read; returns how many.
int ReportDamagedEntries(const std::string& path, const OpenShow& open);
