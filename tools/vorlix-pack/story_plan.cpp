// The pack-time plan of a story show. Choices that look random are a hash of
// the picture's name and place (FNV-1a), never a clock or a global generator,
// so packing the same pictures again gives the same bytes.
#include "story_plan.h"

#include <cmath>

#include "extension_names.h"
#include "show_settings.h"

namespace {

uint32_t Hash(const std::string& text, uint32_t salt) {
  uint32_t h = 2166136261u ^ salt;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h ^ (h >> 15);
}

bool ParseEffectName(const std::string& text, uint32_t* bit) {
  for (int i = 0; i < EFFECT_NAME_COUNT; ++i) {
    if (text == EFFECT_NAMES[i].name) {
      *bit = EFFECT_NAMES[i].bit;
      return true;
    }
  }
  return false;
}

std::vector<uint32_t> Bits(uint32_t mask) {
  std::vector<uint32_t> bits;
  for (int k = 0; k < 24; ++k)
    if (mask >> k & 1u) bits.push_back(1u << k);
  return bits;
}

}  // namespace

bool ParseEffectOrder(const std::string& text, StoryOptions* options) {
  if (text == "cycle") options->effectOrder = EffectOrder::Cycle;
  else if (text == "random") options->effectOrder = EffectOrder::Random;
  else if (ParseEffectName(text, &options->namedEffect)) options->effectOrder = EffectOrder::Named;
  else return false;
  return true;
}

bool ParseMotion(const std::string& text, uint32_t* motion) {
  if (text == "auto") {
    *motion = STORY_MOTION_AUTO;
    return true;
  }
  for (uint32_t m = 0; m < MOTION_COUNT; ++m) {
    if (text == MOTION_NAMES[m]) {
      *motion = m;
      return true;
    }
  }
  return false;
}

bool ParseStoryColumns(const std::string& rest, std::string* caption, StoryColumns* columns, std::string* error) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = rest.find('\t', start)) != std::string::npos && fields.size() < 3; start = tab + 1)
    fields.push_back(rest.substr(start, tab - start));
  fields.push_back(rest.substr(start));
  *caption = fields[0];
  if (fields.size() > 1 && !fields[1].empty()) {
    if (!ParseFloat(fields[1], &columns->seconds) || columns->seconds <= 0 || columns->seconds > 86400) {
      *error = "'" + fields[1] + "' is no display time (seconds, more than 0, at most 86400)";
      return false;
    }
    columns->hasSeconds = true;
  }
  if (fields.size() > 2 && !fields[2].empty() && !ParseEffectName(fields[2], &columns->effect)) {
    *error = "'" + fields[2] + "' is no effect name (--effects help lists them)";
    return false;
  }
  if (fields.size() > 3 && !fields[3].empty()) {
    if (!ParseMotion(fields[3], &columns->motion)) {
      *error = "'" + fields[3] + "' is no motion (none, auto, zoom-in, zoom-out, pan-left, pan-right, pan-up, pan-down)";
      return false;
    }
    columns->hasMotion = true;
  }
  return true;
}

// A wide picture pans across its width, a tall one along its height, one
// near square zooms; the direction is the name's hash, so a set of like
// pictures does not all move the same way.
uint32_t AutoMotion(int32_t width, int32_t height, const std::string& name) {
  const bool other = Hash(name, 0x6D6F) & 1u;
  if (width <= 0 || height <= 0) return MOTION_NONE;
  if (int64_t(width) * 4 >= int64_t(height) * 5) return other ? MOTION_PAN_RIGHT : MOTION_PAN_LEFT;
  if (int64_t(height) * 4 >= int64_t(width) * 5) return other ? MOTION_PAN_DOWN : MOTION_PAN_UP;
  return other ? MOTION_ZOOM_OUT : MOTION_ZOOM_IN;
}

std::vector<PictureExtra> PlanStory(const StoryOptions& options, uint32_t effectMask,
                                    const std::vector<StoryPicture>& pictures) {
  std::vector<PictureExtra> extras(pictures.size());
  const std::vector<uint32_t> set = Bits(effectMask);
  uint32_t previous = 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const StoryPicture& p = pictures[i];
    PictureExtra& x = extras[i];
    x.seconds = p.columns.hasSeconds ? p.columns.seconds : 0;
    if (p.columns.effect != 0) {
      x.effect = p.columns.effect;
    } else if (options.effectOrder == EffectOrder::Named) {
      x.effect = options.namedEffect;
    } else if (options.effectOrder == EffectOrder::Random && !set.empty()) {
      // Another effect than the one before whenever the set has two.
      uint32_t pick = set[Hash(p.name, uint32_t(i)) % set.size()];
      if (pick == previous && set.size() > 1) pick = set[(Hash(p.name, uint32_t(i)) + 1) % set.size()];
      x.effect = pick;
    }
    previous = x.effect;
    const uint32_t motion = p.columns.hasMotion ? p.columns.motion : options.motion;
    x.motion = motion == STORY_MOTION_AUTO ? AutoMotion(p.width, p.height, p.name) : motion;
  }
  return extras;
}

// Times are stored so that the player's truncation to whole milliseconds
// gives back exactly the share: a quarter of a millisecond above it.
bool FitToMusic(double musicSeconds, int changes, std::vector<PictureExtra>* extras, double* each,
                std::string* error) {
  int64_t left = std::llround(musicSeconds * 1000) - std::llround(changes * STORY_TRANSITION_SECONDS * 1000);
  int64_t sharing = 0;
  for (const PictureExtra& x : *extras) {
    if (x.seconds > 0) left -= int64_t(x.seconds * 1000.0f);
    else ++sharing;
  }
  if (sharing == 0 || left < sharing * 100) {
    *error = sharing == 0 ? "every picture has a time of its own, so none is left to fit"
                          : "the music is too short for the pictures and their changes";
    return false;
  }
  const int64_t share = left / sharing;
  int64_t extra = left % sharing;
  for (PictureExtra& x : *extras) {
    if (x.seconds > 0) continue;
    const int64_t ms = share + (extra > 0 ? 1 : 0);
    if (extra > 0) --extra;
    x.seconds = float((double(ms) + 0.25) / 1000.0);
  }
  *each = double(share) / 1000.0;
  return true;
}
