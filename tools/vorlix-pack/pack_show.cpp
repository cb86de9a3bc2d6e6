// The show never exists half-written: everything goes into a hidden file made
// with mkstemp in the target's folder (the same file system, so rename is
// atomic), which is removed on any error and on SIGINT, SIGTERM and SIGHUP.
// Only the player's own image is copied, so a show given as --player does not
// carry its old payload into the new one.
#include "pack_show.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "ansi_text.h"
#include "image/bitmap.h"
#include "image_end.h"
#include "payload_writer.h"
#include "picture_check.h"
#include "picture_list.h"
#include "progress_bar.h"

namespace fs = std::filesystem;

namespace {

char g_temporary[PATH_MAX];

void RemoveTemporary(int signal) {
  if (g_temporary[0] != '\0') unlink(g_temporary);
  _exit(128 + signal);
}

struct Picture {
  std::string path;
  std::string name;     // ANSI
  std::string caption;  // ANSI
  uint64_t size = 0;
};

struct Packer {
  const PackOptions& options;
  std::vector<Picture> pictures;
  int failures = 0;

  void Warn(const std::string& message) const {
    if (!options.quiet) fprintf(stderr, "vorlix-pack: warning: %s\n", message.c_str());
  }
  static void Error(const std::string& message) { fprintf(stderr, "vorlix-pack: %s\n", message.c_str()); }
  // A picture that cannot go into the show: an error, or skipped with --keep-going.
  void Refuse(const std::string& message) {
    if (options.keepGoing) {
      Warn(message + ", skipped");
    } else {
      Error(message);
      ++failures;
    }
  }
};

std::string WithoutExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) return path;
  return path.substr(0, dot);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Lines "PICTURE<TAB>CAPTION", PICTURE being a source path or a file name.
bool LoadCaptions(const std::string& file, std::map<std::string, std::string>* captions) {
  std::ifstream in(file);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t tab = line.find('\t');
    if (tab != std::string::npos) (*captions)[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return true;
}

std::string CaptionFor(const PackOptions& o, const std::map<std::string, std::string>& file, const std::string& path) {
  if (o.caption == "path") return WithoutExtension(path);
  if (o.caption == "name") return WithoutExtension(BaseName(path));
  if (o.caption == "none") return "";
  auto it = file.find(path);
  if (it == file.end()) it = file.find(BaseName(path));
  return it == file.end() ? "" : it->second;
}

// Converts one text to ANSI; false when it does not fit `limit` bytes.
bool ToAnsi(Packer* p, const std::string& path, const char* what, const std::string& text, size_t limit,
            std::string* ansi) {
  if (!Utf8ToAnsi(text, ansi)) p->Warn(path + ": characters of the " + what + " not in Windows-1252 became '?'");
  if (ansi->size() <= limit) return true;
  p->Refuse(path + ": the " + what + " is " + std::to_string(ansi->size()) + " bytes, longer than the " +
            std::to_string(limit) + " a show can hold");
  return false;
}

bool PrepareTexts(Packer* p, const std::vector<std::string>& paths) {
  std::map<std::string, std::string> captions;
  const PackOptions& o = p->options;
  bool fromFile = o.caption != "path" && o.caption != "name" && o.caption != "none";
  if (fromFile && !LoadCaptions(o.caption, &captions)) {
    Packer::Error(o.caption + ": cannot read the captions file");
    return false;
  }
  for (const std::string& path : paths) {
    Picture picture;
    picture.path = path;
    std::error_code code;
    picture.size = fs::file_size(path, code);
    if (code) {
      p->Refuse(path + ": " + code.message());
      continue;
    }
    if (!ToAnsi(p, path, "name", path, SHOW_NAME_SIZE - 1, &picture.name)) continue;
    if (!ToAnsi(p, path, "caption", CaptionFor(o, captions, path), SHOW_CAPTION_SIZE - 1, &picture.caption)) continue;
    p->pictures.push_back(picture);
  }
  return true;
}

void CheckAll(Packer* p) {
  std::vector<std::string> paths;
  for (const Picture& picture : p->pictures) paths.push_back(picture.path);
  bool bottomUp = (p->options.settings.flags & SHOW_FRAME_MODE) != 0;
  std::vector<PictureCheck> checks = CheckPictures(paths, bottomUp, p->options.jobs, !p->options.quiet);
  std::vector<Picture> kept;
  for (size_t i = 0; i < checks.size(); ++i) {
    if (checks[i].result == IMG_OK) {
      kept.push_back(p->pictures[i]);
    } else {
      p->Refuse(paths[i] + ": would not show: " + PictureCheckText(checks[i].result));
    }
  }
  p->pictures.swap(kept);
}

struct WriteProgress {
  ProgressBar* bar;
};

void OnProgress(uint64_t done, uint64_t, void* context) { static_cast<WriteProgress*>(context)->bar->Update(done); }

// Copies the player's image, the bytes before any payload it may carry.
bool CopyPlayer(FILE* player, int64_t size, FILE* out) {
  std::vector<char> buffer(1 << 20);
  if (fseeko(player, 0, SEEK_SET) != 0) return false;
  for (int64_t left = size; left > 0;) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    if (fread(buffer.data(), 1, chunk, player) != chunk || fwrite(buffer.data(), 1, chunk, out) != chunk) return false;
    left -= static_cast<int64_t>(chunk);
  }
  return true;
}

int WritePayload(Packer* p, FILE* out, const PayloadMusic* music) {
  std::vector<PayloadPicture> records(p->pictures.size());
  uint64_t total = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const Picture& picture = p->pictures[i];
    memset(records[i].name, 0, sizeof records[i].name);
    memcpy(records[i].name, picture.name.data(), picture.name.size());
    records[i].caption = picture.caption.c_str();
    records[i].jpeg = PayloadSource{nullptr, picture.path.c_str(), picture.size};
    total += picture.size;
  }
  ProgressBar bar("packing", total, !p->options.quiet);
  WriteProgress progress{&bar};
  return PayloadWrite(out, &p->options.settings, music, records.data(), static_cast<int32_t>(records.size()),
                      OnProgress, &progress);
}

bool PrepareMusic(Packer* p, PayloadMusic* music) {
  const std::string& path = p->options.music;
  std::error_code code;
  uint64_t size = fs::file_size(path, code);
  if (code) {
    Packer::Error(path + ": " + code.message());
    return false;
  }
  if (size > UINT32_MAX) {
    Packer::Error(path + ": music larger than 4 GiB cannot be stored");
    return false;
  }
  std::string name;
  if (!Utf8ToAnsi(BaseName(path), &name)) p->Warn(path + ": characters of the music name not in Windows-1252 became '?'");
  if (name.size() > SHOW_MUSIC_NAME_SIZE - 1) {
    Packer::Error(path + ": the music file name is " + std::to_string(name.size()) + " bytes, longer than the " +
                  std::to_string(SHOW_MUSIC_NAME_SIZE - 1) + " a show can hold");
    return false;
  }
  memset(music->name, 0, sizeof music->name);
  memcpy(music->name, name.data(), name.size());
  music->data = PayloadSource{nullptr, path.c_str(), size};
  return true;
}

// Writes the temporary file; returns false with a message on failure.
bool WriteShow(Packer* p, FILE* player, int64_t playerSize, FILE* out, const PayloadMusic* music) {
  if (!CopyPlayer(player, playerSize, out)) {
    Packer::Error(p->options.output + ": cannot copy the player: " + strerror(errno));
    return false;
  }
  int result = WritePayload(p, out, music);
  if (result != PAYLOAD_OK) {
    Packer::Error(p->options.output + ": " + PayloadResultText(result));
    return false;
  }
  if (fflush(out) != 0 || (p->options.sync && fsync(fileno(out)) != 0) || fchmod(fileno(out), 0755) != 0) {
    Packer::Error(p->options.output + ": " + strerror(errno));
    return false;
  }
  return true;
}

bool Install(Packer* p, FILE* player, int64_t playerSize, const PayloadMusic* music) {
  fs::path target(p->options.output);
  std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
  std::string pattern = folder + "/." + target.filename().string() + ".XXXXXX";
  if (pattern.size() >= sizeof g_temporary) {
    Packer::Error(p->options.output + ": path too long");
    return false;
  }
  strcpy(g_temporary, pattern.c_str());
  int fd = mkstemp(g_temporary);
  if (fd < 0) {
    g_temporary[0] = '\0';
    Packer::Error(p->options.output + ": cannot create a file in " + folder + ": " + strerror(errno));
    return false;
  }
  FILE* out = fdopen(fd, "wb");
  bool ok = out != nullptr && WriteShow(p, player, playerSize, out, music);
  if (out != nullptr && fclose(out) != 0 && ok) {
    Packer::Error(p->options.output + ": " + strerror(errno));
    ok = false;
  }
  if (ok && rename(g_temporary, p->options.output.c_str()) != 0) {
    Packer::Error(p->options.output + ": " + strerror(errno));
    ok = false;
  }
  if (!ok) unlink(g_temporary);
  g_temporary[0] = '\0';
  return ok;
}

bool OpenPlayer(const std::string& path, FILE** player, int64_t* size) {
  *player = fopen(path.c_str(), "rb");
  if (*player == nullptr) {
    Packer::Error(path + ": cannot open the player: " + strerror(errno));
    return false;
  }
  *size = ExecutableImageEnd(*player);
  if (*size < 0) {
    Packer::Error(path + ": not an ELF or PE executable, cannot be the player");
    fclose(*player);
    return false;
  }
  return true;
}

// The face is the one setting given as text; it goes into the header as ANSI.
bool ConvertFace(PackOptions* options) {
  std::string face;
  if (!Utf8ToAnsi(options->fontUtf8, &face) && !options->quiet) {
    fprintf(stderr, "vorlix-pack: warning: characters of the font face not in Windows-1252 became '?'\n");
  }
  if (face.size() > SHOW_FACE_SIZE - 1) {
    Packer::Error("the font face is longer than the " + std::to_string(SHOW_FACE_SIZE - 1) + " bytes a show can hold");
    return false;
  }
  memset(options->settings.captionStyle.faceName, 0, SHOW_FACE_SIZE);
  memcpy(options->settings.captionStyle.faceName, face.data(), face.size());
  return true;
}

}  // namespace

std::string PlayerBesideTool() {
  std::error_code code;
  fs::path self = fs::read_symlink("/proc/self/exe", code);
  if (code) return "";
  fs::path player = self.parent_path() / "vorlix";
  return fs::exists(player, code) ? player.string() : "";
}

int PackShow(const PackOptions& given) {
  PackOptions options = given;
  if (!ConvertFace(&options)) return 1;
  Packer p{options, {}, 0};
  std::vector<std::string> paths, warnings;
  std::string error;
  if (!CollectPictures(options.inputs, options.keepGoing, &paths, &warnings, &error)) {
    Packer::Error(error);
    return 1;
  }
  for (const std::string& warning : warnings) p.Warn(warning);
  if (!PrepareTexts(&p, paths)) return 1;
  if (options.check && p.failures == 0) CheckAll(&p);
  if (p.failures > 0) {
    Packer::Error("nothing written");
    return 1;
  }
  if (p.pictures.empty()) {
    Packer::Error("no pictures to pack");
    return 1;
  }
  PayloadMusic music{};
  if (!options.music.empty() && !PrepareMusic(&p, &music)) return 1;
  std::string playerPath = options.player.empty() ? PlayerBesideTool() : options.player;
  if (playerPath.empty()) {
    Packer::Error("no player found beside vorlix-pack; name one with --player FILE");
    return 1;
  }
  FILE* player;
  int64_t playerSize;
  if (!OpenPlayer(playerPath, &player, &playerSize)) return 1;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, RemoveTemporary);
  bool ok = Install(&p, player, playerSize, options.music.empty() ? nullptr : &music);
  fclose(player);
  return ok ? 0 : 1;
}
