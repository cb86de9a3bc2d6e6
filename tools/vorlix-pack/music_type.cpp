// An ID3v2 tag comes before the frames of most MP3 files and is reported as
// a type of its own, so it is skipped (its size is in its header) and the
// rest judged. A WAV file is PCM when its format code is 1, or 0xFFFE with a
// PCM sub-format; an Ogg file says its codec at the start of its first
// packet.
#include "music_type.h"

#include <cstring>
#include <gst/base/gsttypefindhelper.h>
#include <gst/gst.h>
#include <vector>

#include "input_file.h"

namespace {

bool Contains(const uint8_t* data, size_t size, const char* text, size_t length) {
  for (size_t at = 0; at + length <= size; ++at) {
    if (memcmp(data + at, text, length) == 0) return true;
  }
  return false;
}

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

// The WAV format code from the "fmt " chunk; -1 when there is none.
int WavFormatCode(const uint8_t* data, size_t size) {
  for (size_t at = 12; at + 8 <= size;) {
    uint32_t length = Le32(data + at + 4);
    if (memcmp(data + at, "fmt ", 4) == 0 && length >= 2 && at + 10 <= size) {
      int code = data[at + 8] | (data[at + 9] << 8);
      if (code == 0xFFFE && length >= 26 && at + 8 + 26 <= size) code = data[at + 8 + 24] | (data[at + 8 + 25] << 8);
      return code;
    }
    at += 8 + length + (length & 1);
  }
  return -1;
}

std::string OggCodec(const uint8_t* data, size_t size) {
  size_t window = size < 256 ? size : 256;
  if (Contains(data, window, "\x01vorbis", 7)) return "Ogg Vorbis";
  if (Contains(data, window, "OpusHead", 8)) return "Ogg Opus";
  if (Contains(data, window, "\x7F" "FLAC", 5)) return "Ogg FLAC";
  if (Contains(data, window, "Speex", 5)) return "Ogg Speex";
  return "Ogg";
}

void Name(MusicFormat* format, const GstStructure* caps, const uint8_t* data, size_t size) {
  const std::string& type = format->type;
  int version = 0, layer = 0;
  if (type == "audio/mpeg") {
    gst_structure_get_int(caps, "mpegversion", &version);
    gst_structure_get_int(caps, "layer", &layer);
    format->windowsPlays = version == 1 && layer == 3;
    format->name = version == 1 ? (layer == 3 ? "MP3" : "MPEG audio layer " + std::to_string(layer)) : "AAC";
  } else if (type == "application/x-id3") {
    // A tag larger than the bytes read (cover art): ID3v2 leads MP3 files only.
    format->name = "MP3";
    format->windowsPlays = true;
  } else if (type == "audio/x-wav") {
    int code = WavFormatCode(data, size);
    format->windowsPlays = code == 1;
    format->name = code == 1      ? "PCM WAV"
                   : code == 3    ? "floating-point WAV"
                   : code == 2    ? "ADPCM WAV"
                   : code == 0x55 ? "MP3 in WAV"
                                  : "WAV (format " + std::to_string(code) + ")";
  } else if (type == "application/ogg" || type == "audio/ogg") {
    format->name = OggCodec(data, size);
  } else if (type == "audio/x-flac") {
    format->name = "FLAC";
  } else if (type == "audio/midi" || type == "audio/x-midi") {
    format->name = "MIDI";
    format->windowsPlays = true;
  } else if (type == "audio/x-m4a" || type == "video/quicktime") {
    format->name = "MPEG-4 audio";
  } else if (type == "video/x-ms-asf") {
    format->name = "Windows Media";
  } else {
    format->name = type;
  }
}

size_t Id3Size(const uint8_t* data, size_t size) {
  if (size < 10 || memcmp(data, "ID3", 3) != 0) return 0;
  size_t body = (size_t{data[6]} & 0x7F) << 21 | (size_t{data[7]} & 0x7F) << 14 | (size_t{data[8]} & 0x7F) << 7 |
                (data[9] & 0x7F);
  return 10 + body + ((data[5] & 0x10) ? 10 : 0);
}

}  // namespace

MusicFormat MusicFormatOf(const uint8_t* head, size_t size) {
  MusicFormat format;
  if (!gst_init_check(nullptr, nullptr, nullptr)) return format;
  size_t tag = Id3Size(head, size);
  const uint8_t* data = tag > 0 && tag + 4 < size ? head + tag : head;
  size_t length = static_cast<size_t>(head + size - data);
  GstTypeFindProbability probability;
  GstCaps* caps = gst_type_find_helper_for_data(nullptr, data, length, &probability);
  if (caps == nullptr && data != head) caps = gst_type_find_helper_for_data(nullptr, head, size, &probability);
  if (caps == nullptr) return format;
  format.found = true;
  if (gst_caps_get_size(caps) > 0) {
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    format.type = gst_structure_get_name(structure);
    Name(&format, structure, data, length);
  }
  gst_caps_unref(caps);
  return format;
}

MusicFormat MusicFileFormat(const std::string& path) {
  std::string error;
  FILE* file = OpenInputFile(path, nullptr, &error);
  if (file == nullptr) return {};
  std::vector<uint8_t> head(1 << 20);
  head.resize(fread(head.data(), 1, head.size(), file));
  fclose(file);
  return MusicFormatOf(head.data(), head.size());
}
