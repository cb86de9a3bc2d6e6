/*
 * Turns an opened show into a description that the printers can lay out without the show's tables
 * or file. The header settings are copied whole and then stripped of their pointers, while names
 * and captions become UTF-8 strings. Each picture is joined by index from the entry table, the
 * resolved records and the extension block, so the first two must run in step.
 */
#include "show_description.h"

#include <algorithm>
#include <unistd.h>

#include "ansi_text.h"
#include "music_type.h"

namespace {

// From the stored music's first bytes.
std::string MusicFormatName(const OpenShow& open) {
  // At most 1 MiB is examined: music of 5,000,000 bytes gets a buffer of 1,048,576. A failed read
  // is passed on as zero bytes.
  std::vector<uint8_t> head(std::min<uint32_t>(open.layout.musicSize, 1 << 20));
  ssize_t got = pread(fileno(open.show.file), head.data(), head.size(), open.layout.musicOffset);
  MusicFormat format = MusicFormatOf(head.data(), got > 0 ? static_cast<size_t>(got) : 0);
  return format.found && !format.name.empty() ? format.name : "unknown";
}

}  // namespace

ShowDescription DescribeShow(const std::string& path, const OpenShow& open) {
  ShowDescription d;
  d.path = path;
  d.player = open.player;
  d.payloadOffset = open.layout.magicOffset;
  d.scanStart = open.scanStart;
  d.settings = open.show;
  // The opened show closes its file when destroyed, so the copy must not keep these.
  d.settings.entries = nullptr;
  d.settings.order = nullptr;
  d.settings.file = nullptr;
  d.settings.extension = {};
  d.faceName = Utf8(open.show.captionStyle.faceName);
  d.hasMusic = open.layout.musicOffset >= 0;
  if (d.hasMusic) d.music = {Utf8(open.layout.musicName), open.layout.musicSize, open.layout.musicOffset, MusicFormatName(open)};
  const ExtensionLayout& e = open.layout.extension;
  d.extension.offset = e.offset;
  if (e.offset >= 0) {
    d.extension.size = e.size;
    d.extension.version = e.version;
    d.extension.result = e.result;
    d.extension.status = ExtensionResultText(e.result);
    if (e.result == EXTENSION_READ) {
      d.extension.values = open.show.extension;
      d.extension.values.pictures = nullptr;
    }
  }
  for (int32_t i = 0; i < open.show.entryCount; ++i) {
    PictureDescription picture;
    picture.name = Utf8(open.show.entries[i].name);
    picture.recordOffset = open.show.entries[i].recordOffset;
    picture.caption = Utf8(open.entries[i].caption.c_str());
    const PictureExtra* extra = ShowPictureExtra(&open.show.extension, i);
    picture.hasExtra = extra != nullptr;
    if (extra != nullptr) picture.extra = *extra;
    picture.record = open.entries[i];
    d.pictures.push_back(std::move(picture));
  }
  return d;
}
