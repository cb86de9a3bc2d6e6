// The command line of vorlix-pack: what to do, the header settings, and the
// inputs. Parsing reports usage errors as text; main turns them into exit 2.
#pragma once

#include <string>
#include <vector>

#include "slide_show.h"
#include "story_plan.h"

enum class PackMode { Pack, Info, Extract, Help, Version, EffectsHelp };
enum class PackSort { Name, Date, None };
// Linux is the machine's own Linux player; LinuxX8664 and LinuxArm64 name
// one; Web is the page template.
enum class PackTarget { Default, Linux, LinuxX8664, LinuxArm64, Windows, Web };

struct PackOptions {
  PackMode mode = PackMode::Pack;
  std::string output;
  std::string player;       // empty: the player built beside the tool
  std::vector<std::string> music;  // in the order given; several are joined into one file
  std::string caption = "{stem}";  // a template, name, path, none or a captions file
  std::string extractDir;
  std::string fontUtf8;     // caption face as given, converted when packing
  std::vector<std::string> inputs;
  SlideShow settings{};     // header fields only
  bool keepGoing = false;
  bool check = true;
  bool sync = true;         // make the show durable before it replaces the target
  bool json = false;
  bool quiet = false;
  int jobs = 0;             // 0: one per processor the process may use
  bool autoRotate = true;
  int quality = 92;
  int maxWidth = 0;         // 0: pictures keep their size
  int maxHeight = 0;
  PackSort sort = PackSort::Name;
  PackTarget target = PackTarget::Default;
  bool infoCheck = false;   // --info --check: decode every picture
  bool force = false;       // --extract may replace files
  bool effectsGiven = false;
  uint32_t kioskExit = 0;   // KEYS_ combination ending a kiosk show; 0: the player's default
  StoryOptions story;       // per-picture times, effects and motions, music loop
  bool captionGiven = false;
  bool verbose = false;     // name the files of a folder that are not pictures
  bool recursive = false;   // folders stand for their sub-folders' pictures too
};

// Fills `options`; returns false with `error` set on a usage error.
bool ParsePackOptions(int argc, char** argv, PackOptions* options, std::string* error);

extern const char PACK_USAGE[];
