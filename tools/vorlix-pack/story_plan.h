// What a show tells beyond its header, planned at pack time: each picture's
// display time, the effect of the change into it and its motion, from the
// captions file's further columns and the options that set them for all
// (--effect-order, --motion), plus the show's own extension flags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "show_extension.h"

enum class EffectOrder { Cycle, Random, Named };

constexpr uint32_t STORY_MOTION_AUTO = 0xFFFFFFFFu;  // chosen from each picture's shape

struct StoryOptions {
  EffectOrder effectOrder = EffectOrder::Cycle;  // cycle: the player's own turn through the set
  uint32_t namedEffect = 0;                      // with EffectOrder::Named
  uint32_t motion = MOTION_NONE;                 // a MOTION_ value or STORY_MOTION_AUTO
  uint32_t flags = 0;                            // EXTENSION_ bits (--loop-music)
  bool fitToMusic = false;                       // display times chosen so the show ends with the music
};

// How long a change with a transition holds the show up, as the player's
// clock counts it: the engine's 100 steps of 10 ms, the pacing of its last
// step and the change's own work (measured on the virtual clock, which is
// what vorlix-render records; a test of --fit-to-music holds it).
constexpr double STORY_TRANSITION_SECONDS = 1.012;

// The columns after PICTURE<TAB>CAPTION; an empty column is not given.
struct StoryColumns {
  bool hasSeconds = false;
  float seconds = 0;
  uint32_t effect = 0;        // an EFFECT_ bit, 0 = not given
  bool hasMotion = false;
  uint32_t motion = MOTION_NONE;  // or STORY_MOTION_AUTO
};

// "random", "cycle" or an effect name.
bool ParseEffectOrder(const std::string& text, StoryOptions* options);
// "none", "auto" or a motion name.
bool ParseMotion(const std::string& text, uint32_t* motion);
// Splits "CAPTION[<TAB>SECONDS[<TAB>EFFECT[<TAB>MOTION]]]" into the caption
// and the columns; false with `error` naming the bad column.
bool ParseStoryColumns(const std::string& rest, std::string* caption, StoryColumns* columns, std::string* error);

// One picture as packed, for the plan.
struct StoryPicture {
  std::string name;  // the file name, which seeds the choices made for it
  int32_t width = 0, height = 0;
  StoryColumns columns;
};

// Each picture's additions for a show whose effect set is `effectMask`.
// Random choices are seeded by the pictures' names and places, so the same
// pictures give the same show.
std::vector<PictureExtra> PlanStory(const StoryOptions& options, uint32_t effectMask,
                                    const std::vector<StoryPicture>& pictures);

// Gives every picture without a time of its own an equal share (in whole
// milliseconds, the remainder spread over the first ones) of what the music
// leaves after the pictures' own times and `changes` transitions, so that
// they add up to the music's length to the millisecond. Returns false with
// `error` when nothing would be left; `*each` receives the share.
bool FitToMusic(double musicSeconds, int changes, std::vector<PictureExtra>* extras, double* each,
                std::string* error);

// The motion `auto` gives a picture of this shape and name.
uint32_t AutoMotion(int32_t width, int32_t height, const std::string& name);
