// --info and --extract. Texts come out of the show as Windows-1252 and are
// printed and written as UTF-8. Extraction never replaces an existing file
// (but with --force a regular one), and never leaves part of its work behind.
#include "show_info.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

#include "ansi_text.h"
#include "captions_file.h"
#include "extension_names.h"
#include "key_combination.h"
#include "image/bitmap.h"
#include "image/jpeg_load.h"
#include "music_extract.h"
#include "music_type.h"
#include "show_reading.h"
#include "show_settings.h"
#include "temporary_file.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const char* ansi) {
  std::string text;
  AnsiToUtf8(ansi, &text);
  return text;
}

// Stored texts go to a terminal; control characters would act on it.
std::string Printable(const char* ansi) {
  std::string text = Utf8(ansi);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string WindowText(const SlideShow& s) {
  if (s.windowMode == 0) return "full screen";
  if (s.windowMode == 1) return "window fitted to each picture";
  return "window " + std::to_string(s.windowWidth) + "x" + std::to_string(s.windowHeight) + " (mode " +
         std::to_string(s.windowMode) + ")";
}

std::string PositionText(int32_t position) {
  return position >= 0 && position < 9 ? POSITION_NAMES[position] : "top-left (" + std::to_string(position) + ")";
}

// What the stored music is, from its first bytes ("MP3", "Ogg Vorbis"); "unknown" when nothing recognises it.
std::string MusicFormatName(const OpenShow& open) {
  std::vector<uint8_t> head(std::min<uint32_t>(open.layout.musicSize, 1 << 20));
  ssize_t got = pread(fileno(open.show.file), head.data(), head.size(), open.layout.musicOffset);
  MusicFormat format = MusicFormatOf(head.data(), got > 0 ? static_cast<size_t>(got) : 0);
  return format.found && !format.name.empty() ? format.name : "unknown";
}

int Failed(const std::string& show, const OpenShow& open, int result) {
  if (result == PAYLOAD_IO_ERROR && !open.openError.empty()) {
    fprintf(stderr, "vorlix-pack: %s\n", open.openError.c_str());
  } else if (open.cutShort) {
    fprintf(stderr, "vorlix-pack: %s: the file is cut short: its program ends at offset %lld, the file has %lld bytes\n",
            show.c_str(), static_cast<long long>(open.imageEnd), static_cast<long long>(open.layout.fileSize));
  } else {
    fprintf(stderr, "vorlix-pack: %s: %s (at offset %lld)\n", show.c_str(), PayloadResultText(result),
            static_cast<long long>(open.layout.errorOffset));
  }
  return 1;
}

// What the extension block says about one picture, as ", shows 3 s, ..."; empty when nothing.
std::string PictureExtraText(const OpenShow& open, int32_t index) {
  const PictureExtra* extra = ShowPictureExtra(&open.show.extension, index);
  if (extra == nullptr) return "";
  std::string text;
  char seconds[32];
  snprintf(seconds, sizeof seconds, "%g", extra->seconds);
  if (extra->seconds != 0) text += std::string(", shows ") + seconds + " s";
  if (extra->effect != 0) text += ", effect " + EffectName(extra->effect);
  if (extra->motion != MOTION_NONE) text += ", motion " + MotionName(extra->motion);
  return text;
}

void PrintExtension(const OpenShow& open) {
  const ExtensionLayout& e = open.layout.extension;
  if (e.offset < 0) {
    printf("extension: none\n");
    return;
  }
  printf("extension: version %u at offset %lld, %lld bytes: %s\n", e.version, static_cast<long long>(e.offset),
         static_cast<long long>(e.size), ExtensionResultText(e.result));
  if (e.result != EXTENSION_READ) return;
  const ShowExtension& x = open.show.extension;
  printf("extension flags: 0x%04X (%s)\n", x.flags,
         FormatBits(x.flags, EXTENSION_FLAG_NAMES, EXTENSION_FLAG_NAME_COUNT).c_str());
  for (int i = 1; i < EXTENSION_SHOW_VALUE_COUNT; ++i) {
    const uint32_t value = x.*EXTENSION_SHOW_VALUES[i].field;
    if (value == 0) continue;  // not set
    if (EXTENSION_SHOW_VALUES[i].field == &ShowExtension::kioskExit)
      printf("extension %s: %s\n", EXTENSION_SHOW_VALUES[i].name, KeyCombinationName(value).c_str());
    else
      printf("extension %s: %u\n", EXTENSION_SHOW_VALUES[i].name, value);
  }
  printf("extension pictures: %d\n", x.pictureCount);
}

void PrintPlain(const std::string& path, const OpenShow& open) {
  const SlideShow& s = open.show;
  const CaptionStyle& c = s.captionStyle;
  printf("show: %s\nplayer: %s\npayload at offset %lld (scan from %lld)\n", path.c_str(), PlayerKindName(open.player),
         static_cast<long long>(open.layout.magicOffset), static_cast<long long>(open.scanStart));
  printf("flags: 0x%04X (%s)\n", s.flags, FormatBits(s.flags, SHOW_FLAG_NAMES, SHOW_FLAG_NAME_COUNT).c_str());
  printf("delay: %g s\nbackground: %s\nwindow: %s\n", s.delay, FormatColour(s.backgroundColour).c_str(),
         WindowText(s).c_str());
  printf("effects: 0x%06X (%s)\ngamma: %g\n", s.effectMask,
         FormatBits(s.effectMask, EFFECT_NAMES, EFFECT_NAME_COUNT).c_str(), s.gamma);
  printf("caption font: \"%s\", height %d%s%s\n", Printable(c.faceName).c_str(), c.height, c.bold ? ", bold" : "",
         c.italic ? ", italic" : "");
  printf("caption colours: text %s, background %s, %s\ncaption position: %s\n", FormatColour(c.textColour).c_str(),
         FormatColour(c.backgroundColour).c_str(), c.transparent ? "transparent" : "opaque",
         PositionText(c.position).c_str());
  if (open.layout.musicOffset < 0) {
    printf("music: none\n");
  } else {
    printf("music: \"%s\", %u bytes at offset %lld, %s\n", Printable(open.layout.musicName).c_str(),
           open.layout.musicSize, static_cast<long long>(open.layout.musicOffset), MusicFormatName(open).c_str());
  }
  PrintExtension(open);
  printf("entries: %d\n", s.entryCount);
  for (int32_t i = 0; i < s.entryCount; ++i) {
    const EntryInfo& e = open.entries[i];
    printf("%5d  %s\n       record at %u, caption \"%s\"%s", i + 1, Printable(s.entries[i].name).c_str(),
           s.entries[i].recordOffset, Printable(e.caption.c_str()).c_str(), PictureExtraText(open, i).c_str());
    if (e.result != PAYLOAD_OK) printf(", damaged: %s\n", PayloadResultText(e.result));
    else if (!e.headerFound) printf(", JPEG %lld bytes, picture header cannot be read\n", static_cast<long long>(e.jpegSize));
    else if (e.decodeBytes > JPEG_MAX_DECODE_BYTES)
      printf(", JPEG %lld bytes, %dx%d, needs %llu MB to decode: more than the player allows\n",
             static_cast<long long>(e.jpegSize), e.width, e.height, static_cast<unsigned long long>(e.decodeBytes >> 20));
    else printf(", JPEG %lld bytes, %dx%d\n", static_cast<long long>(e.jpegSize), e.width, e.height);
  }
}

// "#RRGGBB"; a colour with bits above the 24 (which the player ignores) keeps them as a number too.
std::string JsonColour(COLORREF colour) {
  char text[16];
  snprintf(text, sizeof text, "\"#%02X%02X%02X\"", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return text;
}

std::string JsonNames(uint32_t bits, const NamedBit* names, int count) {
  std::string list;
  uint32_t rest = bits;
  for (int i = 0; i < count; ++i) {
    if ((bits & names[i].bit) == 0) continue;
    list += (list.empty() ? "" : ", ") + Json(names[i].name);
    rest &= ~names[i].bit;
  }
  if (rest != 0) {
    char hex[16];
    snprintf(hex, sizeof hex, "0x%X", rest);
    list += (list.empty() ? "" : ", ") + Json(hex);
  }
  return "[" + list + "]";
}

std::string JsonExtension(const OpenShow& open) {
  const ExtensionLayout& e = open.layout.extension;
  if (e.offset < 0) return "null";
  std::string text = "{\"offset\": " + std::to_string(e.offset) + ", \"size\": " + std::to_string(e.size) +
                     ", \"version\": " + std::to_string(e.version) +
                     ", \"read\": " + (e.result == EXTENSION_READ ? "true" : "false") +
                     ", \"status\": " + Json(ExtensionResultText(e.result));
  if (e.result == EXTENSION_READ) {
    const ShowExtension& x = open.show.extension;
    text += ", \"flagNames\": " + JsonNames(x.flags, EXTENSION_FLAG_NAMES, EXTENSION_FLAG_NAME_COUNT);
    for (int i = 0; i < EXTENSION_SHOW_VALUE_COUNT; ++i) {
      if (i > 0 && x.*EXTENSION_SHOW_VALUES[i].field == 0) continue;  // not set
      text += ", " + Json(EXTENSION_SHOW_VALUES[i].name) + ": " + std::to_string(x.*EXTENSION_SHOW_VALUES[i].field);
    }
    text += ", \"pictures\": " + std::to_string(x.pictureCount);
  }
  return text + "}";
}

// The picture's extension fields, each followed by ", "; empty without them.
std::string JsonPictureExtra(const OpenShow& open, int32_t index) {
  const PictureExtra* extra = ShowPictureExtra(&open.show.extension, index);
  if (extra == nullptr) return "";
  char seconds[32];
  snprintf(seconds, sizeof seconds, "%.9g", extra->seconds);
  return std::string("\"seconds\": ") + seconds + ", \"effect\": " +
         (extra->effect == 0 ? std::string("null") : JsonNames(extra->effect, EFFECT_NAMES, EFFECT_NAME_COUNT)) +
         ", \"motion\": " + Json(MotionName(extra->motion)) + ", ";
}

void PrintJson(const std::string& path, const OpenShow& open) {
  const SlideShow& s = open.show;
  const CaptionStyle& c = s.captionStyle;
  printf("{\n  \"show\": %s,\n  \"player\": %s,\n  \"payloadOffset\": %lld,\n", Json(path).c_str(),
         Json(PlayerKindName(open.player)).c_str(),
         static_cast<long long>(open.layout.magicOffset));
  printf("  \"flags\": %u,\n  \"flagNames\": %s,\n", s.flags,
         JsonNames(s.flags, SHOW_FLAG_NAMES, SHOW_FLAG_NAME_COUNT).c_str());
  printf("  \"delay\": %.9g,\n  \"backgroundColour\": %s,\n  \"windowMode\": %d,\n", s.delay,
         JsonColour(s.backgroundColour).c_str(), s.windowMode);
  printf("  \"windowWidth\": %d,\n  \"windowHeight\": %d,\n  \"effectMask\": %u,\n  \"effectNames\": %s,\n",
         s.windowWidth, s.windowHeight, s.effectMask, JsonNames(s.effectMask, EFFECT_NAMES, EFFECT_NAME_COUNT).c_str());
  printf("  \"gamma\": %.9g,\n  \"captionStyle\": {\"faceName\": %s, \"height\": %d, \"bold\": %d, \"italic\": %d, "
         "\"textColour\": %s, \"transparent\": %d, \"backgroundColour\": %s, \"position\": %d},\n",
         s.gamma, Json(Utf8(c.faceName)).c_str(), c.height, c.bold, c.italic, JsonColour(c.textColour).c_str(),
         c.transparent, JsonColour(c.backgroundColour).c_str(), c.position);
  if (open.layout.musicOffset < 0) {
    printf("  \"music\": null,\n");
  } else {
    printf("  \"music\": {\"name\": %s, \"size\": %u, \"offset\": %lld, \"format\": %s},\n",
           Json(Utf8(open.layout.musicName)).c_str(), open.layout.musicSize,
           static_cast<long long>(open.layout.musicOffset), Json(MusicFormatName(open)).c_str());
  }
  printf("  \"extension\": %s,\n", JsonExtension(open).c_str());
  printf("  \"entries\": [");
  for (int32_t i = 0; i < s.entryCount; ++i) {
    const EntryInfo& e = open.entries[i];
    printf("%s\n    {\"name\": %s, \"recordOffset\": %u, \"caption\": %s, %s", i ? "," : "",
           Json(Utf8(s.entries[i].name)).c_str(), s.entries[i].recordOffset, Json(Utf8(e.caption.c_str())).c_str(),
           JsonPictureExtra(open, i).c_str());
    if (e.result != PAYLOAD_OK) printf("\"error\": %s}", Json(PayloadResultText(e.result)).c_str());
    else if (!e.headerFound) printf("\"jpegSize\": %lld, \"width\": null, \"height\": null, \"error\": %s}",
                                    static_cast<long long>(e.jpegSize), Json("picture header cannot be read").c_str());
    else printf("\"jpegSize\": %lld, \"width\": %d, \"height\": %d}", static_cast<long long>(e.jpegSize), e.width, e.height);
  }
  printf("%s]\n}\n", s.entryCount ? "\n  " : "");
}

int DamagedCount(const std::string& path, const OpenShow& open) {
  int damaged = 0;
  for (size_t i = 0; i < open.entries.size(); ++i) {
    if (open.entries[i].result == PAYLOAD_OK) continue;
    fprintf(stderr, "vorlix-pack: %s: entry %zu: %s (record at offset %u)\n", path.c_str(), i + 1,
            PayloadResultText(open.entries[i].result), open.show.entries[i].recordOffset);
    ++damaged;
  }
  return damaged;
}

// Decodes each picture from the show's own file, where the player meets it,
// with the player's loader; a warning (data made up or skipped) counts.
int UndecodableCount(const std::string& path, const OpenShow& open) {
  int bad = 0;
  int bottomUp = (open.show.flags & SHOW_FRAME_MODE) ? 1 : 0;
  for (size_t i = 0; i < open.entries.size(); ++i) {
    const EntryInfo& e = open.entries[i];
    if (e.result != PAYLOAD_OK) continue;
    const char* reason = nullptr;
    if (fseeko(open.show.file, e.jpegOffset, SEEK_SET) != 0) {
      reason = "cannot be read";
    } else {
      Bitmap bitmap{};
      long warnings = 0;
      uint16_t code = JpegLoadCounted(open.show.file, &bitmap, bottomUp, JPEG_MAX_DECODE_BYTES, &warnings);
      BitmapFree(&bitmap);
      if (code == IMG_NO_MEMORY) reason = "needs more memory to decode than the player allows";
      else if (code != IMG_OK) reason = "the player cannot decode it";
      else if (warnings > 0) reason = "the JPEG data is damaged or cut short";
    }
    if (reason == nullptr) continue;
    fprintf(stderr, "vorlix-pack: %s: entry %zu (%s): would not show: %s\n", path.c_str(), i + 1,
            Printable(open.show.entries[i].name).c_str(), reason);
    ++bad;
  }
  return bad;
}

bool HasJpegExtension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif";
}

// A plain file name out of a stored path; unusable names get a numbered one.
// A picture is JPEG data whatever it was packed from, so it gets a JPEG name
// (kite.heic becomes kite.jpg) that viewers, and packing it again, take.
std::string OutputName(const char* stored, const std::string& fallback, bool picture, std::set<std::string>* used) {
  char safe[SHOW_MUSIC_NAME_SIZE];
  std::string name = stored;
  size_t cut = name.find_last_of("\\/:");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  if (name.size() >= sizeof safe) name = name.substr(name.size() - (sizeof safe - 1));
  MusicSafeName(name.c_str(), safe);
  name = strncmp(safe, "vorlix-music", 12) == 0 ? fallback : Utf8(safe);
  if (picture && !HasJpegExtension(name)) {
    size_t dot = name.find_last_of('.');
    name = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".jpg";
  }
  std::string unique = name;
  for (int n = 2; used->count(unique); ++n) {
    size_t dot = name.find_last_of('.');
    unique = dot == std::string::npos ? name + "-" + std::to_string(n)
                                      : name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot);
  }
  used->insert(unique);
  return unique;
}

// write() may take part of a buffer and report the reason only on the next call.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t wrote = write(fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;
      return false;
    }
    data += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

// The captions file's further columns for a picture the extension block
// describes, so that packing the extracted folder again gives the same show.
std::string StoryColumnsText(const OpenShow& open, int32_t index) {
  const PictureExtra* extra = ShowPictureExtra(&open.show.extension, index);
  if (extra == nullptr || (extra->seconds <= 0 && extra->effect == 0 && extra->motion == MOTION_NONE)) return "";
  char seconds[32] = "";
  if (extra->seconds > 0) snprintf(seconds, sizeof seconds, "%.9g", extra->seconds);
  std::string effect;
  for (int i = 0; i < EFFECT_NAME_COUNT; ++i)
    if (extra->effect == EFFECT_NAMES[i].bit) effect = EFFECT_NAMES[i].name;
  std::string motion = extra->motion != MOTION_NONE && extra->motion < MOTION_COUNT ? MOTION_NAMES[extra->motion] : "";
  return std::string("\t") + seconds + "\t" + effect + "\t" + motion;
}

// `folder` as an absolute path without a trailing separator, or empty.
fs::path AbsoluteFolder(const std::string& folder) {
  std::error_code code;
  fs::path at = fs::absolute(folder, code).lexically_normal();
  if (code) return {};
  if (at.filename().empty() && at != at.root_path()) at = at.parent_path();
  return at;
}

// What one extraction writes: every file goes first into a hidden name beside
// its own (temporary_file.h), and only once all are complete are they
// renamed into place. Any failure, or a signal, removes everything this run
// made; a failure removes the folder too when the run made it, and names
// the reason.
struct Extraction {
  std::string folder;
  bool force = false;
  std::vector<TemporaryFile> files;      // written, then renamed into place
  std::string createdFolder;             // the topmost folder this run made

  // A new hidden file beside `path`; null with a message on failure.
  TemporaryFile* Begin(const std::string& path) {
    TemporaryFile file;
    if (!file.Create(path, 0644 & ~CurrentUmask())) {
      fprintf(stderr, "vorlix-pack: %s: cannot create a file in %s: %s\n", path.c_str(), folder.c_str(), strerror(errno));
      return nullptr;
    }
    files.push_back(std::move(file));
    return &files.back();
  }

  bool WriteRange(FILE* in, int64_t offset, int64_t size, const std::string& path) {
    TemporaryFile* file = Begin(path);
    if (file == nullptr) return false;
    std::vector<char> buffer(1 << 20);
    errno = 0;
    bool ok = fseeko(in, offset, SEEK_SET) == 0;
    const char* what = "cannot read the show";
    for (int64_t left = size; ok && left > 0;) {
      size_t chunk = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
      if (fread(buffer.data(), 1, chunk, in) != chunk) {
        if (!ferror(in)) errno = EIO;
        ok = false;
        break;
      }
      if (!WriteAll(file->fd(), buffer.data(), chunk)) {
        what = "cannot write";
        ok = false;
        break;
      }
      left -= static_cast<int64_t>(chunk);
    }
    int code = errno;
    if (ok && !file->Close()) {
      code = errno;
      what = "cannot write";
      ok = false;
    }
    if (!ok) fprintf(stderr, "vorlix-pack: %s: %s: %s\n", path.c_str(), what, strerror(code));
    return ok;
  }

  bool WriteText(const std::string& text, const std::string& path) {
    TemporaryFile* file = Begin(path);
    if (file == nullptr) return false;
    bool ok = WriteAll(file->fd(), text.data(), text.size());
    int code = errno;
    if (!file->Close() && ok) {
      code = errno;
      ok = false;
    }
    if (!ok) fprintf(stderr, "vorlix-pack: %s: cannot write: %s\n", path.c_str(), strerror(code));
    return ok;
  }

  // Renames every hidden file to its name; without --force never over an
  // existing one, even one that appeared since the names were checked.
  bool Place(const std::vector<std::string>& paths) {
    for (size_t i = 0; i < paths.size(); ++i) {
      if (!files[i].Place(paths[i], force)) {
        fprintf(stderr, "vorlix-pack: %s: %s\n", paths[i].c_str(), strerror(errno));
        return false;
      }
    }
    for (TemporaryFile& file : files) file.Keep();
    return true;
  }

  void Undo() {
    files.clear();
    if (createdFolder.empty()) return;
    // Only the folders this run made, from the innermost out, each only while empty.
    std::error_code code;
    const fs::path top(createdFolder);
    for (fs::path at = AbsoluteFolder(folder); !at.empty(); at = at.parent_path()) {
      std::string text = at.string();
      if (text.size() < createdFolder.size() || text.compare(0, createdFolder.size(), createdFolder) != 0) break;
      if (!fs::remove(at, code) || at == top) break;
    }
  }
};

// The topmost folder on the way to `folder` that does not exist yet, if any.
std::string FirstMissingFolder(const std::string& folder) {
  std::error_code code;
  fs::path missing;
  for (fs::path at = AbsoluteFolder(folder); !at.empty() && at != at.root_path(); at = at.parent_path()) {
    if (fs::exists(fs::symlink_status(at, code))) break;
    missing = at;
  }
  return missing.string();
}

}  // namespace

int ShowInfo(const std::string& path, bool json, bool check) {
  OpenShow open;
  int result = OpenShowFile(path, &open);
  if (result != PAYLOAD_OK) {
    int code = Failed(path, open, result);
    CloseShow(&open);
    return code;
  }
  if (json) PrintJson(path, open);
  else PrintPlain(path, open);
  int damaged = DamagedCount(path, open);
  const ExtensionLayout& extension = open.layout.extension;
  if (extension.offset >= 0 && extension.result != EXTENSION_READ) {
    fprintf(stderr, "vorlix-pack: %s: extension block at offset %lld: %s; the show plays without it\n", path.c_str(),
            static_cast<long long>(extension.offset), ExtensionResultText(extension.result));
    ++damaged;
  }
  if (check) damaged += UndecodableCount(path, open);
  CloseShow(&open);
  return damaged == 0 ? 0 : 1;
}

int ShowExtract(const std::string& path, const std::string& folder, bool force) {
  OpenShow open;
  int result = OpenShowFile(path, &open);
  if (result != PAYLOAD_OK) {
    int exit = Failed(path, open, result);
    CloseShow(&open);
    return exit;
  }
  bool ok = DamagedCount(path, open) == 0;
  // Every name is settled, and checked against the folder, before a byte is written.
  struct Output {
    std::string name;
    int64_t offset;
    int64_t size;
  };
  std::vector<Output> outputs;
  std::set<std::string> used{"captions.txt"};
  std::string captions;
  for (int32_t i = 0; i < open.show.entryCount; ++i) {
    const EntryInfo& e = open.entries[i];
    if (e.result != PAYLOAD_OK) continue;
    std::string name =
        OutputName(open.show.entries[i].name, "picture-" + std::to_string(i + 1) + ".jpg", true, &used);
    outputs.push_back({name, e.jpegOffset, e.jpegSize});
    captions += name + "\t" + EscapeCaption(Utf8(e.caption.c_str())) + StoryColumnsText(open, i) + "\n";
  }
  if (open.layout.musicOffset >= 0) {
    outputs.push_back({OutputName(open.layout.musicName, "music", false, &used), open.layout.musicOffset,
                       static_cast<int64_t>(open.layout.musicSize)});
  }
  std::vector<std::string> conflicts, unreplaceable;
  std::error_code code;
  for (const std::string& name : used) {
    const std::string path = (fs::path(folder) / name).string();
    fs::file_status status = fs::symlink_status(path, code);
    if (!fs::exists(status)) continue;
    conflicts.push_back(path);
    if (!fs::is_regular_file(status)) unreplaceable.push_back(path);
  }
  if ((!conflicts.empty() && !force) || !unreplaceable.empty()) {
    for (const std::string& conflict : force ? unreplaceable : conflicts) {
      fprintf(stderr, "vorlix-pack: %s: exists%s\n", conflict.c_str(), force ? " and is not a regular file" : "");
    }
    fprintf(stderr, force ? "vorlix-pack: nothing extracted; only regular files are replaced\n"
                          : "vorlix-pack: nothing extracted; --force replaces these files\n");
    CloseShow(&open);
    return 1;
  }
  Extraction run;
  run.folder = folder;
  run.force = force;
  run.createdFolder = FirstMissingFolder(folder);
  fs::create_directories(folder, code);
  if (code) {
    fprintf(stderr, "vorlix-pack: %s: %s\n", folder.c_str(), code.message().c_str());
    CloseShow(&open);
    return 1;
  }
  std::vector<std::string> paths;
  bool written = true;
  for (const Output& output : outputs) {
    paths.push_back((fs::path(folder) / output.name).string());
    written = written && run.WriteRange(open.show.file, output.offset, output.size, paths.back());
  }
  paths.push_back((fs::path(folder) / "captions.txt").string());
  written = written && run.WriteText(captions, paths.back()) && run.Place(paths);
  if (!written) {
    run.Undo();
    fprintf(stderr, "vorlix-pack: nothing extracted\n");
    ok = false;
  }
  CloseShow(&open);
  return ok ? 0 : 1;
}
