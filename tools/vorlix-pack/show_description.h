// What --info says about a show, gathered once from the opened show: the
// model that the plain printer and the JSON printer each lay out their
// own way. Texts are UTF-8 (the show's are Windows-1252).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "show_reading.h"

struct MusicDescription {
  std::string name;
  uint32_t size = 0;
  int64_t offset = 0;
  std::string format;  // "MP3", "Ogg Vorbis"; "unknown" when nothing recognises it
};

struct ExtensionDescription {
  int64_t offset = -1;  // -1: the show has no block
  int64_t size = 0;
  uint32_t version = 0;
  int result = 0;       // EXTENSION_READ when its values below were read
  std::string status;
  ShowExtension values{};
};

struct PictureDescription {
  std::string name;
  uint32_t recordOffset = 0;
  std::string caption;
  bool hasExtra = false;  // the extension block describes this picture
  PictureExtra extra{};
  EntryInfo record;
};

struct ShowDescription {
  std::string path;
  PlayerKind player = PlayerKind::Unknown;
  int64_t payloadOffset = 0;
  int64_t scanStart = 0;
  SlideShow settings{};  // the header's values; no tables
  std::string faceName;
  bool hasMusic = false;
  MusicDescription music;
  ExtensionDescription extension;
  std::vector<PictureDescription> pictures;
};

ShowDescription DescribeShow(const std::string& path, const OpenShow& open);
