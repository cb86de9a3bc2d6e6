// The show never exists half-written: everything goes into a hidden file
// beside the target, renamed over it once complete and removed on any error
// and on every signal that would end the tool (temporary_file.h). Only the player's own image is copied, so a show given as
// --player does not carry its old payload into the new one. The output may
// never be one of the inputs: renaming over it would lose the original, and
// never anything but a regular file (see output_target.h).
#include "pack_show.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "ansi_text.h"
#include "camera_boilerplate.h"
#include "caption_template.h"
#include "music_join.h"
#include "music_length.h"
#include "captions_file.h"
#include "image_end.h"
#include "input_file.h"
#include "music_transcode.h"
#include "music_type.h"
#include "output_target.h"
#include "path_names.h"
#include "payload_writer.h"
#include "picture_convert.h"
#include "picture_list.h"
#include "picture_prepare.h"
#include "player_kind.h"
#include "progress_bar.h"
#include "temporary_file.h"
#include "web_page.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t LARGE_DECODE_BYTES = uint64_t{256} << 20;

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

std::string Megabytes(uint64_t bytes) {
  char text[32];
  if (bytes < 1000000) snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1e3);
  else snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

bool HasJpegExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif";
}

bool FromFile(const std::string& caption) { return CaptionKindOf(caption) == CaptionKind::File; }

// Lines "PICTURE<TAB>CAPTION" (see captions_file.h), PICTURE being a source
// path, the path inside the folder given, or a file name.
bool LoadCaptions(const std::string& file, std::map<std::string, std::string>* captions, std::string* error) {
  FILE* in = OpenInputFile(file, nullptr, error);
  if (in == nullptr) return false;
  std::string text;
  char buffer[65536];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, got);
  fclose(in);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t tab = line.find('\t');
    if (tab != std::string::npos) (*captions)[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return true;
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

void PrepareAll(Packer* p, const std::vector<PictureFile>& files) {
  const PackOptions& o = p->options;
  PrepareSettings settings;
  settings.bottomUp = (o.settings.flags & SHOW_FRAME_MODE) != 0;
  settings.check = o.check;
  settings.autoRotate = o.autoRotate;
  settings.quality = o.quality;
  settings.maxWidth = o.maxWidth;
  settings.maxHeight = o.maxHeight;
  settings.background = o.settings.backgroundColour;
  settings.jobs = o.jobs;
  settings.progress = !o.quiet;
  std::vector<std::string> paths;
  for (const PictureFile& file : files) paths.push_back(file.path);
  std::vector<PreparedPicture> prepared = PreparePictures(paths, settings);
  for (size_t i = 0; i < prepared.size(); ++i) {
    if (!prepared[i].ok) {
      p->Refuse(paths[i] + ": " + prepared[i].reason);
      continue;
    }
    Picture picture;
    picture.path = paths[i];
    picture.shown = files[i].shown;
    picture.prepared = std::move(prepared[i]);
    p->pictures.push_back(std::move(picture));
  }
}

int64_t SortTime(const PreparedPicture& picture) {
  if (!picture.meta.hasDate) return picture.modified;
  struct tm date = picture.meta.date;
  return static_cast<int64_t>(timegm(&date));
}

// The fields of a template: a camera's stock description is no description,
// and without an EXIF date the file's own time stands in, as for --sort date.
CaptionFields FieldsOf(const Picture& picture, int n, int count) {
  CaptionFields fields;
  const PreparedPicture& prepared = picture.prepared;
  fields.path = picture.path;
  if (!IsCameraBoilerplate(prepared.meta.description)) fields.description = prepared.meta.description;
  fields.hasDate = prepared.meta.hasDate;
  fields.date = prepared.meta.date;
  time_t modified = static_cast<time_t>(prepared.modified);
  if (!fields.hasDate) fields.hasDate = localtime_r(&modified, &fields.date) != nullptr;
  fields.n = n;
  fields.count = count;
  return fields;
}

// Captions and names once the order is known ({n} and {count} depend on it).
bool PrepareTexts(Packer* p) {
  const PackOptions& o = p->options;
  std::map<std::string, std::string> captions;
  std::string error;
  if (FromFile(o.caption) && !LoadCaptions(o.caption, &captions, &error)) {
    Packer::Error(error + " (the captions file)");
    return false;
  }
  std::map<std::string, bool> used;
  std::vector<Picture> kept;
  int count = static_cast<int>(p->pictures.size());
  for (Picture& picture : p->pictures) {
    std::string caption;
    if (o.caption == "path") {
      caption = WithoutExtension(picture.path);
    } else if (o.caption == "name") {
      caption = WithoutExtension(BaseName(picture.path));
    } else if (CaptionKindOf(o.caption) == CaptionKind::Template) {
      caption = ExpandCaption(o.caption, FieldsOf(picture, static_cast<int>(kept.size()) + 1, count));
    } else if (o.caption != "none") {
      auto it = captions.find(picture.path);
      if (it == captions.end()) it = captions.find(picture.shown);
      if (it == captions.end()) it = captions.find(BaseName(picture.path));
      if (it != captions.end()) {
        if (!ParseStoryColumns(it->second, &caption, &picture.columns, &error)) {
          Packer::Error(o.caption + ": the line for '" + it->first + "': " + error);
          return false;
        }
        caption = UnescapeCaption(caption);
        used[it->first] = true;
      }
    }
    if (!ToAnsi(p, picture.path, "name", picture.shown, SHOW_NAME_SIZE - 1, &picture.name)) continue;
    if (!ToAnsi(p, picture.path, "caption", caption, SHOW_CAPTION_SIZE - 1, &picture.caption)) continue;
    kept.push_back(std::move(picture));
  }
  p->pictures.swap(kept);
  for (const auto& [key, caption] : captions) {
    if (!used.count(key)) p->Warn(o.caption + ": the line for '" + key + "' matches no picture");
  }
  return true;
}

// Files of a folder that are not pictures count as skipped; --verbose names them.
void NoteCollection(Packer* p, const PictureCollection& collection) {
  for (const std::string& warning : collection.warnings) p->Warn(warning);
  p->counts.skipped += static_cast<int>(collection.warnings.size() + collection.notPictures.size());
  if (!p->options.verbose || p->options.quiet) return;
  for (const std::string& path : collection.notPictures) {
    fprintf(stderr, "vorlix-pack: %s: skipped, not a picture\n", path.c_str());
  }
}

// Why nothing was found, with the way out when the pictures are in sub-folders.
std::string NothingToPack(const PictureCollection& collection) {
  if (collection.subFolders.empty()) return "no pictures to pack";
  size_t count = collection.subFolders.size();
  return "no pictures to pack: " + *std::min_element(collection.subFolders.begin(), collection.subFolders.end(), NaturalLess) +
         (count == 1   ? std::string(" is a sub-folder")
          : count == 2 ? std::string(" and 1 other sub-folder are")
                       : " and " + std::to_string(count - 1) + " other sub-folders are") +
         ", left out without -r (--recursive), which takes their pictures too";
}

void CountAndWarn(Packer* p) {
  for (const Picture& picture : p->pictures) {
    const PreparedPicture& prepared = picture.prepared;
    p->counts.rotated += prepared.rotated;
    p->counts.converted += prepared.converted;
    p->counts.reduced += prepared.reduced;
    p->counts.colourConverted += prepared.colourConverted;
    p->counts.sourceBytes += prepared.fileSize;
    if (prepared.decodeBytes > LARGE_DECODE_BYTES) {
      p->Warn(picture.path + ": needs " + std::to_string(prepared.decodeBytes >> 20) +
              " MB to decode each time it is shown; --max-size (e.g. --max-size 3840x2160) reduces it");
    }
  }
}

// Each picture's time, effect and motion; with --fit-to-music the times
// that make the show end with its music. False when they cannot be found.
bool PlanExtras(Packer* p) {
  const PackOptions& o = p->options;
  std::vector<StoryPicture> story;
  for (const Picture& picture : p->pictures)
    story.push_back({BaseName(picture.path), picture.prepared.width, picture.prepared.height, picture.columns});
  p->extras = PlanStory(o.story, o.settings.effectMask, story);
  if (!o.story.fitToMusic) return true;
  double length = 0, each = 0;
  std::string error;
  if (o.music.empty()) error = "--fit-to-music needs --music";
  else if (o.music.size() > 1) length = p->joinedSeconds;
  else if (!MusicLength(o.music[0], &length, &error)) error = o.music[0] + ": " + error;
  const bool transitions = (o.settings.flags & SHOW_TRANSITIONS) && o.settings.effectMask != 0;
  const int count = static_cast<int>(p->pictures.size());
  // A looping show also changes from the last picture back to the first.
  const int changes = transitions ? count - 1 + ((o.settings.flags & SHOW_LOOP) ? 1 : 0) : 0;
  if (error.empty() && !FitToMusic(length, changes, &p->extras, &each, &error)) error = "--fit-to-music: " + error;
  if (!error.empty()) {
    Packer::Error(error);
    return false;
  }
  if (!o.quiet) {
    printf("--fit-to-music: the music lasts %.3f s; each picture without a time of its own shows %.3f s\n", length,
           each);
  }
  return true;
}

// Once the captions file's columns are known.
void WarnAboutStory(const Packer& p) {
  const SlideShow& s = p.options.settings;
  bool ownEffects = p.options.story.effectOrder != EffectOrder::Cycle;
  for (const Picture& picture : p.pictures) ownEffects = ownEffects || picture.columns.effect != 0;
  if (ownEffects && (!(s.flags & SHOW_TRANSITIONS) || s.effectMask == 0)) {
    p.Warn("the pictures' own effects have no effect without transitions (--transitions and --effects)");
  }
}

void WarnAboutSettings(const Packer& p) {
  const SlideShow& s = p.options.settings;
  if ((s.flags & SHOW_CAPTION) && s.windowMode != 0) {
    p.Warn("--show-captions has no effect in a windowed show: the caption only shows full screen");
  }
  if (p.options.effectsGiven && !(s.flags & SHOW_TRANSITIONS)) {
    p.Warn("--effects has no effect with --no-transitions");
  }
  if ((p.options.story.flags & EXTENSION_LOOP_MUSIC) && p.options.music.empty()) {
    p.Warn("--loop-music has no effect without --music");
  }
  if (p.options.captionGiven && p.options.caption != "none" && !(s.flags & SHOW_CAPTION)) {
    p.Warn("--caption: the captions will not show without --show-captions");
  }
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
    if (fread(buffer.data(), 1, chunk, player) != chunk) {
      if (!ferror(player)) errno = EIO;
      return false;
    }
    if (fwrite(buffer.data(), 1, chunk, out) != chunk) return false;
    left -= static_cast<int64_t>(chunk);
  }
  return true;
}


int WritePayload(Packer* p, FILE* out, const PayloadMusic* music) {
  std::vector<PayloadPicture> records(p->pictures.size());
  uint64_t total = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const Picture& picture = p->pictures[i];
    const PreparedPicture& prepared = picture.prepared;
    memset(records[i].name, 0, sizeof records[i].name);
    memcpy(records[i].name, picture.name.data(), picture.name.size());
    records[i].caption = picture.caption.c_str();
    records[i].jpeg = prepared.asIs ? PayloadSource{nullptr, picture.path.c_str(), prepared.fileSize}
                                    : PayloadSource{prepared.jpeg.data(), nullptr, prepared.jpeg.size()};
    total += prepared.packedSize;
  }
  ProgressBar bar("packing", total, !p->options.quiet);
  WriteProgress progress{&bar};
  SlideShow settings = p->options.settings;
  settings.extension = {p->options.story.flags, p->extras.data(), static_cast<int32_t>(p->extras.size()),
                        p->options.kioskExit};
  return PayloadWrite(out, &settings, music, records.data(), static_cast<int32_t>(records.size()), OnProgress,
                      &progress);
}

bool TargetIsWeb(const PackOptions& o);

// Several pieces of music become one file, named after the first piece.
bool JoinPieces(Packer* p, bool windowsOrWeb, std::string* shown, uint64_t* size) {
  const std::vector<std::string>& paths = p->options.music;
  std::vector<MusicFormat> formats;
  for (const std::string& path : paths) formats.push_back(MusicFileFormat(path));
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!formats[i].found) {
      Packer::Error(paths[i] + ": not music that a media decoder on this machine recognises; the pieces cannot be "
                    "joined");
      return false;
    }
  }
  JoinedFormat format = JoinedFormatFor(windowsOrWeb, formats);
  std::string error;
  if (!JoinMusic(paths, format, &p->mp3, &p->joinedSeconds, &error)) {
    Packer::Error("--music: the " + std::to_string(paths.size()) + " pieces cannot be joined: " + error);
    return false;
  }
  *shown = WithoutExtension(BaseName(paths[0])) + JoinedFormatExtension(format);
  *size = p->mp3.size();
  p->joinedInto = JoinedFormatName(format);
  return true;
}

// A show for Windows carries music a stock Windows plays (MP3 or PCM WAV);
// anything else GStreamer decodes is made into MP3 and named so.
bool PrepareMusic(Packer* p, bool windows, PayloadMusic* music) {
  const std::string& path = p->options.music[0];
  struct stat info;
  std::string error;
  uint64_t size = 0;
  for (const std::string& piece : p->options.music) {
    FILE* file = OpenInputFile(piece, &info, &error);
    if (file == nullptr) {
      Packer::Error(error);
      return false;
    }
    fclose(file);
    size = static_cast<uint64_t>(info.st_size);
  }
  std::string shown = BaseName(path);
  if (p->options.music.size() > 1 && !JoinPieces(p, windows || TargetIsWeb(p->options), &shown, &size)) return false;
  if (size > UINT32_MAX) {
    Packer::Error(path + ": music larger than 4 GiB cannot be stored");
    return false;
  }
  MusicFormat format = p->mp3.empty() ? MusicFileFormat(path) : MusicFormatOf(p->mp3.data(), p->mp3.size());
  if (windows && format.found && !format.windowsPlays) {
    if (!TranscodeToMp3(path, &p->mp3, &error)) {
      Packer::Error(path + ": " + format.name + " music, which Windows does not play, cannot be made into MP3: " + error);
      return false;
    }
    shown = WithoutExtension(shown) + ".mp3";
    p->transcodedFrom = format.name;
    size = p->mp3.size();
  }
  std::string name;
  if (!Utf8ToAnsi(shown, &name)) p->Warn(path + ": characters of the music name not in Windows-1252 became '?'");
  if (name.size() > SHOW_MUSIC_NAME_SIZE - 1) {
    Packer::Error(path + ": the music file name is " + std::to_string(name.size()) + " bytes, longer than the " +
                  std::to_string(SHOW_MUSIC_NAME_SIZE - 1) + " a show can hold");
    return false;
  }
  const std::string& type = format.type;
  if (!p->options.quiet) {
    bool media = type.rfind("audio/", 0) == 0 || type.rfind("video/", 0) == 0 || type.rfind("application/", 0) == 0;
    if (!format.found || !media) {
      p->Warn(path + ": no media decoder on this machine recognises this music" +
              (type.empty() ? std::string() : " (it looks like " + type + ")") + "; the show may play in silence");
    }
  }
  memset(music->name, 0, sizeof music->name);
  memcpy(music->name, name.data(), name.size());
  music->data = p->mp3.empty() ? PayloadSource{nullptr, path.c_str(), size}
                               : PayloadSource{p->mp3.data(), nullptr, p->mp3.size()};
  return true;
}

// A failure with the system's reason, not just that something failed.
void WriteFailed(const std::string& target, const char* what, int code) {
  Packer::Error(target + ": " + what + (code != 0 ? std::string(": ") + strerror(code) : std::string()));
}

bool EndsWithIgnoringCase(const std::string& path, const std::string& tail) {
  if (path.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), path.end() - tail.size(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

bool TargetIsWeb(const PackOptions& o) {
  return o.target == PackTarget::Web ||
         (o.target == PackTarget::Default && (EndsWithIgnoringCase(o.output, ".html") || EndsWithIgnoringCase(o.output, ".htm")));
}

// A page: the payload is written as a file of its own, then put into the template.
bool WriteWebShow(Packer* p, FILE* page, FILE* out, const PayloadMusic* music) {
  errno = 0;
  FILE* payload = tmpfile();
  if (!payload) {
    WriteFailed(p->options.output, "cannot make a temporary file", errno);
    return false;
  }
  int result = WritePayload(p, payload, music);
  int code = errno;
  std::string error;
  bool ok = result == PAYLOAD_OK && fflush(payload) == 0;
  if (!ok) WriteFailed(p->options.output, PayloadResultText(result), result == PAYLOAD_IO_ERROR ? code : 0);
  if (ok && !WebPageWrite(page, payload, p->options.settings, out, &error)) {
    WriteFailed(p->options.output, error.c_str(), errno);
    ok = false;
  }
  fclose(payload);
  if (ok && (fflush(out) != 0 || (p->options.sync && fsync(fileno(out)) != 0))) {
    WriteFailed(p->options.output, "cannot write", errno);
    ok = false;
  }
  return ok;
}

// Writes the temporary file; returns false with a message on failure.
bool WriteShow(Packer* p, FILE* player, int64_t playerSize, FILE* out, const PayloadMusic* music) {
  if (TargetIsWeb(p->options)) return WriteWebShow(p, player, out, music);
  errno = 0;
  if (!CopyPlayer(player, playerSize, out)) {
    WriteFailed(p->options.output, "cannot copy the player", errno);
    return false;
  }
  errno = 0;
  int result = WritePayload(p, out, music);
  int code = errno;
  if (result != PAYLOAD_OK) {
    WriteFailed(p->options.output, PayloadResultText(result), result == PAYLOAD_IO_ERROR ? code : 0);
    return false;
  }
  if (fflush(out) != 0 || (p->options.sync && fsync(fileno(out)) != 0)) {
    WriteFailed(p->options.output, "cannot write", errno);
    return false;
  }
  return true;
}

// A page is a document; any other show is a program.
bool Install(Packer* p, FILE* player, int64_t playerSize, const PayloadMusic* music) {
  TemporaryFile file;
  if (!file.Create(p->outputPath, TargetIsWeb(p->options) ? 0644 : 0755)) {
    const fs::path folder = fs::path(p->outputPath).parent_path();
    Packer::Error(p->options.output + ": cannot create a file in " + (folder.empty() ? "." : folder.string()) + ": " +
                  strerror(errno));
    return false;
  }
  const int fd = file.TakeFd();
  FILE* out = fdopen(fd, "wb");
  if (out == nullptr) close(fd);
  bool ok = out != nullptr && WriteShow(p, player, playerSize, out, music);
  if (out != nullptr && fclose(out) != 0 && ok) {
    WriteFailed(p->options.output, "cannot write", errno);
    ok = false;
  }
  std::string error;
  if (ok && !OutputTargetStillReplaceable(p->options.output, p->outputPath, &error)) {
    Packer::Error(error + "; nothing written");
    ok = false;
  }
  if (ok && !file.Place(p->outputPath, true)) {
    Packer::Error(p->options.output + ": " + strerror(errno));
    ok = false;
  }
  if (ok) file.Keep();
  return ok;
}

bool EndsWithExe(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".exe";
}

// The machine a Linux target names; Unknown for linux (whichever player is
// given) and windows.
PlayerKind TargetKind(PackTarget target) {
  if (target == PackTarget::LinuxX8664) return PlayerKind::LinuxX8664;
  if (target == PackTarget::LinuxArm64) return PlayerKind::LinuxArm64;
  return PlayerKind::Unknown;
}

const char* TargetName(PackTarget target) {
  switch (target) {
    case PackTarget::LinuxX8664: return "linux-x86-64";
    case PackTarget::LinuxArm64: return "linux-arm64";
    case PackTarget::Windows: return "windows";
    case PackTarget::Web: return "web";
    default: return "linux";
  }
}

// The player to copy: as named, or the one built beside this tool for the
// target: vorlix for this machine's Linux, vorlix-linux-ARCH for another
// machine's, vorlix.exe for Windows.
bool FindPlayer(const PackOptions& o, std::string* path, bool* windows) {
  *windows = o.target == PackTarget::Windows || (o.target == PackTarget::Default && EndsWithExe(o.output));
  if (!o.player.empty()) {
    *path = o.player;
    return true;
  }
  if (TargetIsWeb(o)) {
    *path = BesideTool("vorlix.html");
    if (!path->empty()) return true;
    Packer::Error("no web page template (vorlix.html) beside vorlix-pack; build it (scripts/web/build.sh), "
                  "or name one with --player FILE");
    return false;
  }
  const PlayerKind kind = TargetKind(o.target);
  std::string name = *windows ? "vorlix.exe" : "vorlix";
  if (kind != PlayerKind::Unknown && kind != OwnPlayerKind()) name = std::string("vorlix-") + TargetName(o.target);
  *path = BesideTool(name);
  if (!path->empty()) return true;
  const std::string what = kind != PlayerKind::Unknown ? PlayerKindName(kind) : *windows ? "Windows" : "Linux";
  Packer::Error("no " + what + " player (" + name + ") beside vorlix-pack; build it, or name one with --player FILE");
  return false;
}

// Without a target the player named decides whether the show is for Windows.
bool OpenPlayer(const std::string& path, PackTarget target, bool* windows, FILE** player, int64_t* size, bool web) {
  const bool targetGiven = target != PackTarget::Default;
  std::string error;
  *player = OpenInputFile(path, nullptr, &error);
  if (*player == nullptr) {
    Packer::Error(error + " (the player)");
    return false;
  }
  if (web) {
    *size = 0;
    if (WebPageIs(*player)) return true;
    Packer::Error(path + ": not a web page template (vorlix.html), cannot be the player of a page");
    fclose(*player);
    return false;
  }
  *size = ExecutableImageEnd(*player);
  if (*size < 0) {
    Packer::Error(path + ": not an ELF or PE executable, cannot be the player");
    fclose(*player);
    return false;
  }
  fseeko(*player, 0, SEEK_SET);
  bool pe = getc(*player) == 'M';
  if (!targetGiven) *windows = pe;
  if (targetGiven && pe != *windows) {
    Packer::Error(path + ": a " + (pe ? "Windows" : "Linux") + " program, but the target is " +
                  TargetName(target));
    fclose(*player);
    return false;
  }
  const PlayerKind kind = PlayerKindOf(*player);
  if (TargetKind(target) != PlayerKind::Unknown && kind != TargetKind(target)) {
    Packer::Error(path + ": a " + PlayerKindName(kind) + " program, but the target is " + TargetName(target));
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

// Refuses, as cp does, an output that is the same file as an input.
bool OutputIsNoInput(const PackOptions& o, const std::string& player, const std::vector<std::string>& pictures) {
  FileIdentity output;
  if (!IdentityOf(o.output, &output)) return true;
  std::vector<std::string> inputs = pictures;
  inputs.push_back(player);
  inputs.insert(inputs.end(), o.music.begin(), o.music.end());
  if (FromFile(o.caption)) inputs.push_back(o.caption);
  for (const std::string& input : inputs) {
    FileIdentity identity;
    if (IdentityOf(input, &identity) && identity == output) {
      Packer::Error(o.output + ": is the same file as the input " + input + "; nothing written");
      return false;
    }
  }
  return true;
}

void PrintSummary(const Packer& p) {
  if (p.options.quiet) return;
  const Counts& c = p.counts;
  struct stat info;
  uint64_t showSize = stat(p.options.output.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
  uint64_t packed = 0;
  for (const Picture& picture : p.pictures) packed += picture.prepared.packedSize;
  std::string line = "vorlix-pack: " + p.options.output + ": " + std::to_string(p.pictures.size()) +
                     (p.pictures.size() == 1 ? " picture" : " pictures") + " packed (" +
                     std::to_string(c.rotated) + " rotated, " + std::to_string(c.converted) + " converted, " +
                     std::to_string(c.reduced) + " reduced, " + std::to_string(c.skipped) + " skipped" +
                     (c.colourConverted > 0 ? ", " + std::to_string(c.colourConverted) + " colour-converted to sRGB"
                                            : std::string()) +
                     "), " + Megabytes(showSize);
  if (c.reduced > 0 && packed < c.sourceBytes) {
    line += "; the pictures shrank from " + Megabytes(c.sourceBytes) + " to " + Megabytes(packed) + " (" +
            std::to_string(100 - packed * 100 / c.sourceBytes) + "% smaller)";
  }
  if (!p.transcodedFrom.empty()) line += "; the music (" + p.transcodedFrom + ") was made into MP3 for Windows";
  if (!p.joinedInto.empty()) {
    char length[32];
    snprintf(length, sizeof length, "%.3f", p.joinedSeconds);
    line += "; the " + std::to_string(p.options.music.size()) + " pieces of music were joined into one " +
            p.joinedInto + " file of " + length + " s";
  }
  fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

std::string BesideTool(const std::string& name) {
  std::error_code code;
  fs::path self = fs::read_symlink("/proc/self/exe", code);
  if (code) return "";
  fs::path player = self.parent_path() / name;
  return fs::is_regular_file(player, code) ? player.string() : "";
}

int PackShow(const PackOptions& given) {
  PackOptions options = given;
  if (!ConvertFace(&options)) return 1;
  Packer p{options, {}, 0, {}, {}, {}, {}, {}, 0, {}};
  std::string refusal;
  if (!ResolveOutputTarget(options.output, &p.outputPath, &refusal)) {
    Packer::Error(refusal + "; nothing written");
    return 1;
  }
  WarnAboutSettings(p);
  std::string playerPath;
  bool windows;
  if (!FindPlayer(options, &playerPath, &windows)) return 1;
  PictureCollection collection;
  std::string error;
  if (!CollectPictures(options.inputs, options.keepGoing, options.recursive, &collection, &error)) {
    Packer::Error(error);
    return 1;
  }
  NoteCollection(&p, collection);
  std::vector<PictureFile>& files = collection.pictures;
  if (options.sort == PackSort::Name) {
    std::stable_sort(files.begin(), files.end(),
                     [](const PictureFile& a, const PictureFile& b) { return NaturalLess(a.path, b.path); });
  }
  std::vector<std::string> paths;
  for (const PictureFile& file : files) paths.push_back(file.path);
  if (!OutputIsNoInput(options, playerPath, paths)) return 1;
  FILE* player;
  int64_t playerSize;
  if (!OpenPlayer(playerPath, options.target, &windows, &player, &playerSize, TargetIsWeb(options))) return 1;
  bool converting = options.maxWidth > 0;
  for (const std::string& path : paths) converting = converting || !HasJpegExtension(path);
  if (converting && !ConvertStart("vorlix-pack")) {
    Packer::Error("cannot start the picture converter (libvips)");
    fclose(player);
    return 1;
  }
  PrepareAll(&p, files);
  if (options.sort == PackSort::Date) {
    std::stable_sort(p.pictures.begin(), p.pictures.end(),
                     [](const Picture& a, const Picture& b) { return SortTime(a.prepared) < SortTime(b.prepared); });
  }
  // PrepareTexts may refuse pictures too (a name or caption too long to store).
  bool ready = p.failures == 0 && PrepareTexts(&p) && p.failures == 0;
  if (!ready || p.pictures.empty()) {
    Packer::Error(ready ? NothingToPack(collection) : "nothing written");
    fclose(player);
    return 1;
  }
  CountAndWarn(&p);
  WarnAboutStory(p);
  // The music first: joined pieces are measured as they are joined, and
  // --fit-to-music shares out their length.
  PayloadMusic music{};
  if (!options.music.empty() && !PrepareMusic(&p, windows, &music)) {
    fclose(player);
    return 1;
  }
  if (!PlanExtras(&p)) {
    fclose(player);
    return 1;
  }
  bool ok = Install(&p, player, playerSize, options.music.empty() ? nullptr : &music);
  fclose(player);
  if (ok) PrintSummary(p);
  return ok ? 0 : 1;
}
