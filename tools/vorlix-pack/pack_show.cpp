// Making a show, step by step: the output is settled, the player found,
// the pictures collected and prepared, their captions set (pack_captions),
// the music made for the target (pack_music), the extension block planned,
// the show written and put in place (pack_output) and the summary printed
// (pack_summary). Nothing is written until every picture is ready.
#include "pack_show.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "ansi_text.h"
#include "music_length.h"
#include "output_target.h"
#include "pack_captions.h"
#include "pack_music.h"
#include "pack_output.h"
#include "pack_player.h"
#include "pack_summary.h"
#include "packer.h"
#include "path_names.h"
#include "picture_convert.h"
#include "picture_list.h"

namespace fs = std::filesystem;

namespace {

bool HasJpegExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif";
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
  PlayerFile player;
  if (!OpenPlayer(playerPath, options.target, TargetIsWeb(options), &windows, &player)) return 1;
  bool converting = options.maxWidth > 0;
  for (const std::string& path : paths) converting = converting || !HasJpegExtension(path);
  if (converting && !ConvertStart("vorlix-pack")) {
    Packer::Error("cannot start the picture converter (libvips)");
    return 1;
  }
  PrepareAll(&p, files);
  if (options.sort == PackSort::Date) {
    std::stable_sort(p.pictures.begin(), p.pictures.end(),
                     [](const Picture& a, const Picture& b) { return SortTime(a.prepared) < SortTime(b.prepared); });
  }
  // PackCaptions may refuse pictures too (a name or caption too long to store).
  bool ready = p.failures == 0 && PackCaptions(&p) && p.failures == 0;
  if (!ready || p.pictures.empty()) {
    Packer::Error(ready ? NothingToPack(collection) : "nothing written");
    return 1;
  }
  CountAndWarn(&p);
  WarnAboutStory(p);
  // The music first: joined pieces are measured as they are joined, and
  // --fit-to-music shares out their length.
  PayloadMusic music{};
  if (!options.music.empty() && !PrepareMusic(&p, windows, &music)) return 1;
  if (!PlanExtras(&p)) return 1;
  bool ok = Install(&p, player, options.music.empty() ? nullptr : &music);
  if (ok) PrintSummary(p);
  return ok ? 0 : 1;
}
