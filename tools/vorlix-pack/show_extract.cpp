// Texts come out of the show as Windows-1252 and are written as UTF-8.
// Extraction never replaces an existing file (but with --force a regular
// one), and never leaves part of its work behind.
#include "show_extract.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ansi_text.h"
#include "captions_file.h"
#include "extension_names.h"
#include "music_extract.h"
#include "show_reading.h"
#include "temporary_file.h"

namespace fs = std::filesystem;

namespace {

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

int ShowExtract(const std::string& path, const std::string& folder, bool force) {
  OpenShow open;
  int result = OpenShowFile(path, &open);
  if (result != PAYLOAD_OK) return ReportOpenFailure(path, open, result);
  bool ok = ReportDamagedEntries(path, open) == 0;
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
    return 1;
  }
  Extraction run;
  run.folder = folder;
  run.force = force;
  run.createdFolder = FirstMissingFolder(folder);
  fs::create_directories(folder, code);
  if (code) {
    fprintf(stderr, "vorlix-pack: %s: %s\n", folder.c_str(), code.message().c_str());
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
  return ok ? 0 : 1;
}
