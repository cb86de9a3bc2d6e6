// Option parsing with getopt_long. Each flag of the show has a --NAME and a
// --no-NAME form; settings take their defaults from the example header.
#include "pack_options.h"

#include <getopt.h>

#include "caption_template.h"
#include "key_combination.h"
#include "show_settings.h"

// Kept by hand, apart from the option table and the defaults in the code: a new option, a changed
// default or another accepted value has to be entered here too.
const char PACK_USAGE[] =
    "Usage: vorlix-pack [OPTIONS] -o SHOW PICTURE|FOLDER...\n"
    "       vorlix-pack --info [--json] [--check] SHOW\n"
    "       vorlix-pack --extract DIR [--force] SHOW\n"
    "       vorlix-pack --effects help\n"
    "\n"
    "Copies the player and appends a show: the settings, optional music and the\n"
    "pictures. JPEG files go in as they are; PNG, WebP, HEIC/HEIF, AVIF, TIFF, GIF\n"
    "(first frame), BMP and JPEG XL are converted to JPEG, and pictures with a colour\n"
    "profile other than sRGB are converted to sRGB. A folder stands for its picture\n"
    "files; -r takes those of its sub-folders too.\n"
    "\n"
    "  -o, --output SHOW        the show to write (mode 0755, replaced atomically)\n"
    "      --target OS          which player to copy: linux (this machine's),\n"
    "                           linux-x86-64, linux-arm64, windows or web (one\n"
    "                           page that plays in a browser); default windows\n"
    "                           when SHOW ends in .exe, web for .html, else linux\n"
    "      --player FILE        the player to copy (default: the one beside this tool)\n"
    "      --music FILE         music played once from the start of the show; given\n"
    "                           again, the pieces are joined in order into one file\n"
    "      --loop-music         the music starts again at its end while the show runs\n"
    "      --fit-to-music       display times chosen so that the show, with its changes,\n"
    "                           lasts as long as the music (one round of a looping show)\n"
    "      --caption TEXT       a FILE of lines PICTURE<TAB>CAPTION[<TAB>SECONDS[<TAB>\n"
    "                           EFFECT[<TAB>MOTION]]] (a picture's own display time,\n"
    "                           effect and motion) when TEXT names one; path, name or\n"
    "                           none; else a template (default {stem}) of {name},\n"
    "                           {stem}, {path}, {folder}, {date}, {date:FORMAT},\n"
    "                           {description}, {n}, {count}, or plain text\n"
    "      --sort ORDER         name (natural name order, default), date (EXIF date,\n"
    "                           else the file's time) or none (as given)\n"
    "      --max-size WxH       reduce larger pictures to fit (e.g. 3840x2160)\n"
    "      --quality Q          JPEG quality of converted pictures, 1-100 (default 92)\n"
    "      --no-auto-rotate     keep pictures as stored, whatever their EXIF orientation\n"
    "      --delay SECONDS      time between pictures (default 5)\n"
    "      --background COLOUR  #RRGGBB or black, white, ... (default black)\n"
    "      --window MODE        full (default), fit (each picture's size) or WxH\n"
    "      --effects LIST       effect names separated by commas, all, none or a mask\n"
    "                           (default fade; --effects help lists them)\n"
    "      --effect-order ORDER cycle (the set in turn, default), random (a seeded,\n"
    "                           repeatable choice from the set) or one effect's name\n"
    "      --motion MOTION      pan and zoom while a picture shows: none (default),\n"
    "                           auto (from each picture's shape), zoom-in, zoom-out,\n"
    "                           pan-left, pan-right, pan-up, pan-down\n"
    "      --gamma G            (default 1.0)\n"
    "      --font FACE          caption face (default Courier)\n"
    "      --font-height N      Win32 font height, negative = pixels (default -13)\n"
    "      --bold, --no-bold, --italic, --no-italic\n"
    "      --text-colour COLOUR caption text (default white)\n"
    "      --caption-background COLOUR   caption box fill (default black)\n"
    "      --transparent, --opaque       text straight over the picture (default) or in a box\n"
    "      --position POS       top-left (default), top-centre, top-right, middle-left,\n"
    "                           centre, middle-right, bottom-left, bottom-centre,\n"
    "                           bottom-right, or a number\n"
    "      --[no-]auto-advance --[no-]loop --[no-]frame-mode --[no-]fit-enlarge\n"
    "      --[no-]shuffle --[no-]show-captions --[no-]transitions\n"
    "                           show flags (default: auto-advance, loop, frame mode,\n"
    "                           fit-enlarge, transitions)\n"
    "      --flags MASK         the flags word as a number\n"
    "      --no-hint            no \"F1 or ? for help\" hint on the first picture\n"
    "      --kiosk              keys, clicks and the wheel do nothing, the cursor stays\n"
    "                           hidden, the show advances and loops; only the exit\n"
    "                           keys (or the window manager's close) end it\n"
    "      --kiosk-exit KEYS    the keys that end a kiosk show (default ctrl+alt+q;\n"
    "                           ctrl or alt among them); implies --kiosk\n"
    "      --keep-going         skip pictures that would not show instead of failing\n"
    "      --no-check           do not decode the pictures before packing\n"
    "      --no-sync            do not wait for the show to reach the disk\n"
    "  -r, --recursive          take the pictures of sub-folders too\n"
    "  -j, --jobs N             decoding threads (default: one per processor the tool may use)\n"
    "  -q, --quiet              no warnings or progress\n"
    "  -v, --verbose            name each file of a folder that is not a picture\n"
    "      --info SHOW          describe a show; --json as JSON; --check decodes every\n"
    "                           picture as the player does\n"
    "      --extract DIR SHOW   write the pictures, captions and music back out;\n"
    "                           --force replaces files that exist\n"
    "  -h, --help, --version\n"
    "\n"
    "Exit status: 0 success, 1 failure, 2 usage error.\n";

namespace {

// Numbering starts at 256 so that no id equals a short option, whose id is its character ('o' is
// 111). The ids of the named flags are computed, OPT_FLAG_ON or OPT_FLAG_OFF plus an index, so the
// plain ids must stay below 512 and the flag table must stay within the 256 ids between the two
// bases.
enum OptionId {
  OPT_PLAYER = 256, OPT_MUSIC, OPT_CAPTION, OPT_DELAY, OPT_BACKGROUND, OPT_WINDOW, OPT_EFFECTS, OPT_GAMMA,
  OPT_FONT, OPT_FONT_HEIGHT, OPT_BOLD, OPT_NO_BOLD, OPT_ITALIC, OPT_NO_ITALIC, OPT_TEXT_COLOUR,
  OPT_CAPTION_BACKGROUND, OPT_TRANSPARENT, OPT_OPAQUE, OPT_POSITION, OPT_FLAGS, OPT_KEEP_GOING, OPT_NO_CHECK, OPT_NO_SYNC,
  OPT_INFO, OPT_JSON, OPT_EXTRACT, OPT_VERSION, OPT_QUALITY, OPT_MAX_SIZE, OPT_SORT, OPT_AUTO_ROTATE,
  OPT_NO_AUTO_ROTATE, OPT_TARGET, OPT_CHECK, OPT_FORCE, OPT_EFFECT_ORDER, OPT_MOTION, OPT_LOOP_MUSIC,
  OPT_FIT_TO_MUSIC,
  OPT_NO_HINT, OPT_KIOSK, OPT_KIOSK_EXIT, OPT_FLAG_ON = 512, OPT_FLAG_OFF = 768,
};

// Flags the user sets by name; bit index into this table is added to OPT_FLAG_ON/OFF.
const NamedBit USER_FLAGS[] = {
    {"auto-advance", SHOW_AUTO_ADVANCE}, {"loop", SHOW_LOOP},       {"frame-mode", SHOW_FRAME_MODE},
    {"fit-enlarge", SHOW_FIT_ENLARGE},   {"shuffle", SHOW_SHUFFLE}, {"show-captions", SHOW_CAPTION},
    {"transitions", SHOW_TRANSITIONS},
};
// Follows the table, so a new row gets its --NAME and --no-NAME options without further code. The
// row's place is its index in both id ranges: loop is row 1, which makes --loop 513 and --no-loop
// 769.
constexpr int USER_FLAG_COUNT = sizeof USER_FLAGS / sizeof USER_FLAGS[0];

// Builds the table for getopt_long. Each entry has a null flag pointer, which makes getopt_long
// return the entry's id instead of storing it. `names` must come in empty and must outlive the
// table, which points into its strings. The cases that handle an option read its value only where
// the table says required_argument; for the others the value is null.
std::vector<option> LongOptions(std::vector<std::string>* names) {
  std::vector<option> table = {
      {"output", required_argument, nullptr, 'o'}, {"player", required_argument, nullptr, OPT_PLAYER},
      {"music", required_argument, nullptr, OPT_MUSIC}, {"caption", required_argument, nullptr, OPT_CAPTION},
      {"delay", required_argument, nullptr, OPT_DELAY}, {"background", required_argument, nullptr, OPT_BACKGROUND},
      {"window", required_argument, nullptr, OPT_WINDOW}, {"effects", required_argument, nullptr, OPT_EFFECTS},
      {"gamma", required_argument, nullptr, OPT_GAMMA}, {"font", required_argument, nullptr, OPT_FONT},
      {"font-height", required_argument, nullptr, OPT_FONT_HEIGHT}, {"bold", no_argument, nullptr, OPT_BOLD},
      {"no-bold", no_argument, nullptr, OPT_NO_BOLD}, {"italic", no_argument, nullptr, OPT_ITALIC},
      {"no-italic", no_argument, nullptr, OPT_NO_ITALIC},
      {"text-colour", required_argument, nullptr, OPT_TEXT_COLOUR},
      {"text-color", required_argument, nullptr, OPT_TEXT_COLOUR},
      {"caption-background", required_argument, nullptr, OPT_CAPTION_BACKGROUND},
      {"transparent", no_argument, nullptr, OPT_TRANSPARENT}, {"opaque", no_argument, nullptr, OPT_OPAQUE},
      {"position", required_argument, nullptr, OPT_POSITION}, {"flags", required_argument, nullptr, OPT_FLAGS},
      {"keep-going", no_argument, nullptr, OPT_KEEP_GOING}, {"no-check", no_argument, nullptr, OPT_NO_CHECK},
      {"no-sync", no_argument, nullptr, OPT_NO_SYNC},
      {"jobs", required_argument, nullptr, 'j'}, {"quiet", no_argument, nullptr, 'q'},
      {"verbose", no_argument, nullptr, 'v'}, {"recursive", no_argument, nullptr, 'r'},
      {"info", no_argument, nullptr, OPT_INFO}, {"json", no_argument, nullptr, OPT_JSON},
      {"extract", required_argument, nullptr, OPT_EXTRACT}, {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, OPT_VERSION},
      {"quality", required_argument, nullptr, OPT_QUALITY}, {"max-size", required_argument, nullptr, OPT_MAX_SIZE},
      {"sort", required_argument, nullptr, OPT_SORT}, {"auto-rotate", no_argument, nullptr, OPT_AUTO_ROTATE},
      {"no-auto-rotate", no_argument, nullptr, OPT_NO_AUTO_ROTATE},
      {"target", required_argument, nullptr, OPT_TARGET}, {"check", no_argument, nullptr, OPT_CHECK},
      {"force", no_argument, nullptr, OPT_FORCE},
      {"effect-order", required_argument, nullptr, OPT_EFFECT_ORDER},
      {"motion", required_argument, nullptr, OPT_MOTION}, {"loop-music", no_argument, nullptr, OPT_LOOP_MUSIC},
      {"fit-to-music", no_argument, nullptr, OPT_FIT_TO_MUSIC},
      {"no-hint", no_argument, nullptr, OPT_NO_HINT}, {"kiosk", no_argument, nullptr, OPT_KIOSK},
      {"kiosk-exit", required_argument, nullptr, OPT_KIOSK_EXIT},
  };
  // All the names are stored before the next loop takes pointers to them. A vector that grows
  // moves its strings, and a short string carries its characters inside itself, so a pointer taken
  // in between could be left dangling.
  for (int i = 0; i < USER_FLAG_COUNT; ++i) {
    names->push_back(std::string("no-") + USER_FLAGS[i].name);
  }
  for (int i = 0; i < USER_FLAG_COUNT; ++i) {
    table.push_back({USER_FLAGS[i].name, no_argument, nullptr, OPT_FLAG_ON + i});
    table.push_back({(*names)[i].c_str(), no_argument, nullptr, OPT_FLAG_OFF + i});
  }
  // getopt_long finds the end of the table by this all-zero entry.
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

// Returns false in every case, so that a parser's result can be written as Parse(...) || Bad(...):
// on success Bad is not called and `error` stays untouched, on failure the message is set and the
// whole is false.
bool Bad(std::string* error, const char* what, const char* value) {
  *error = std::string("invalid ") + what + ": '" + value + "'";
  return false;
}

// One setting option; false with `error` on a bad value.
bool ApplySetting(int id, const char* arg, PackOptions* o, std::string* error) {
  SlideShow* s = &o->settings;
  CaptionStyle* c = &s->captionStyle;
  long long number;
  switch (id) {
    case OPT_DELAY:
      // The parser writes straight into the settings, so a refused value such as -1 may already be
      // there. That does no harm because ParsePackOptions stops at the first false. A delay of 0
      // is accepted.
      if (!ParseFloat(arg, &s->delay) || s->delay < 0) return Bad(error, "delay", arg);
      return true;
    case OPT_BACKGROUND: return ParseColour(arg, &s->backgroundColour) || Bad(error, "colour", arg);
    case OPT_WINDOW:
      // Sets just the mode and the size; the full-screen flag that belongs to them is derived once
      // all options are read.
      return ParseWindow(arg, &s->windowMode, &s->windowWidth, &s->windowHeight) || Bad(error, "window", arg);
    case OPT_EFFECTS:
      // Set even for "help" and before the list is parsed: it records that the option was given,
      // not that its value was good.
      o->effectsGiven = true;
      if (std::string(arg) == "help") {
        o->mode = PackMode::EffectsHelp;
        return true;
      }
      // When parsing fails without naming a culprit in `unknown`, the message blames an empty name
      // in the list.
      if (std::string unknown; !ParseEffects(arg, &s->effectMask, &unknown)) {
        *error = std::string("invalid effects: '") + arg + "': " +
                 (unknown.empty() ? std::string("an empty name") : "no effect is named '" + unknown + "'") +
                 " (--effects help lists them)";
        return false;
      }
      // A mask given as a number can have bits that no effect name stands for. 0xFFFFFF, all 24
      // effects, is the largest accepted; 0x1000000 is refused.
      if (s->effectMask > 0xFFFFFF) {
        *error = std::string("invalid effects: '") + arg + "' has bits above the 24 effects";
        return false;
      }
      return true;
    case OPT_GAMMA:
      if (!ParseFloat(arg, &s->gamma) || s->gamma <= 0) return Bad(error, "gamma", arg);
      return true;
    case OPT_FONT_HEIGHT:
      if (!ParseInt(arg, -4096, 4096, &number, ANY_BASE)) return Bad(error, "font height", arg);
      c->height = static_cast<int32_t>(number);
      return true;
    case OPT_TEXT_COLOUR: return ParseColour(arg, &c->textColour) || Bad(error, "colour", arg);
    case OPT_CAPTION_BACKGROUND: return ParseColour(arg, &c->backgroundColour) || Bad(error, "colour", arg);
    case OPT_POSITION:
      // The parser takes numbers as well as names, so the range is checked here: 0 and 8 pass, 9
      // does not.
      if (!ParsePosition(arg, &c->position) || c->position < 0 || c->position > 8) {
        *error = std::string("invalid position: '") + arg + "' (a name, or a number from 0 to 8)";
        return false;
      }
      return true;
    case OPT_QUALITY:
      if (!ParseInt(arg, 1, 100, &number, ANY_BASE)) return Bad(error, "quality (1 to 100)", arg);
      o->quality = static_cast<int>(number);
      return true;
    case OPT_MAX_SIZE: {
      int32_t mode, width, height;
      // Borrows the parser of --window but accepts only its WIDTHxHEIGHT form, mode 2, so "full"
      // and "fit" are refused here. The results go to locals first, which leaves the show's own
      // window settings alone: 3840x2160 sets maxWidth to 3840 and maxHeight to 2160.
      if (!ParseWindow(arg, &mode, &width, &height) || mode != 2) return Bad(error, "size (WIDTHxHEIGHT)", arg);
      o->maxWidth = width;
      o->maxHeight = height;
      return true;
    }
    case OPT_FLAGS:
      // `number` is a long long, so the whole unsigned 32-bit range fits, up to 4294967295.
      if (!ParseInt(arg, 0, UINT32_MAX, &number, ANY_BASE)) return Bad(error, "flags", arg);
      // Replaces the whole word, so the order on the command line counts: --loop --flags 0 leaves
      // looping off, --flags 0 --loop turns it on. ParsePackOptions still adjusts some bits
      // afterwards.
      s->flags = static_cast<uint32_t>(number);
      return true;
    case OPT_EFFECT_ORDER:
      return ParseEffectOrder(arg, &o->story) || Bad(error, "effect order (cycle, random or an effect name)", arg);
    case OPT_MOTION:
      return ParseMotion(arg, &o->story.motion) ||
             Bad(error, "motion (none, auto, zoom-in, zoom-out, pan-left, pan-right, pan-up, pan-down)", arg);
    // Goes into the story's flags, a separate word from the settings' flags, so --flags does not
    // touch it.
    case OPT_LOOP_MUSIC: o->story.flags |= EXTENSION_LOOP_MUSIC; return true;
    case OPT_FIT_TO_MUSIC: o->story.fitToMusic = true; return true;
    case 'j':
      if (!ParseInt(arg, 1, 1024, &number, ANY_BASE)) return Bad(error, "jobs", arg);
      o->jobs = static_cast<int>(number);
      return true;
    default: break;
  }
  // The higher range is tested first because its ids also pass the test for the lower one.
  // --no-loop arrives as 769, gives index 1 and clears SHOW_LOOP. Any other id without a case
  // reaches the end and counts as success, so an option added to the table does nothing until it
  // gets a case here or in ApplyOption.
  if (id >= OPT_FLAG_OFF) {
    s->flags &= ~USER_FLAGS[id - OPT_FLAG_OFF].bit;
  } else if (id >= OPT_FLAG_ON) {
    s->flags |= USER_FLAGS[id - OPT_FLAG_ON].bit;
  }
  return true;
}

// Handles the options that need little or no parsing and passes the rest to ApplySetting. Options
// take effect in the order given, so for those that set one value the last one wins.
bool ApplyOption(int id, const char* arg, PackOptions* o, std::string* error) {
  CaptionStyle* c = &o->settings.captionStyle;
  switch (id) {
    case 'o': o->output = arg; return true;
    case OPT_PLAYER: o->player = arg; return true;
    // Adds to a list where other options replace their value; the order given is the order in
    // which the pieces are joined.
    case OPT_MUSIC: o->music.push_back(arg); return true;
    case OPT_CAPTION:
      o->caption = arg;
      // Lets a caption the user typed be told from the default, even when the two texts are equal.
      o->captionGiven = true;
      return true;
    // Only this copy changes; the face name in the settings keeps its default during parsing, so
    // the user's choice has to be read from here.
    case OPT_FONT: o->fontUtf8 = arg; return true;
    case OPT_BOLD: c->bold = 1; return true;
    case OPT_NO_BOLD: c->bold = 0; return true;
    case OPT_ITALIC: c->italic = 1; return true;
    case OPT_NO_ITALIC: c->italic = 0; return true;
    case OPT_TRANSPARENT: c->transparent = 1; return true;
    case OPT_OPAQUE: c->transparent = 0; return true;
    case OPT_KEEP_GOING: o->keepGoing = true; return true;
    case OPT_NO_CHECK: o->check = false; return true;
    case OPT_NO_SYNC: o->sync = false; return true;
    case 'q': o->quiet = true; return true;
    case 'v': o->verbose = true; return true;
    case 'r': o->recursive = true; return true;
    // Takes no value itself: the SHOW arrives among the inputs, which is why --json or --check may
    // stand between --info and the file. Mode options overwrite each other, so the last one given
    // decides.
    case OPT_INFO: o->mode = PackMode::Info; return true;
    case OPT_JSON: o->json = true; return true;
    case OPT_EXTRACT: o->mode = PackMode::Extract; o->extractDir = arg; return true;
    case 'h': o->mode = PackMode::Help; return true;
    case OPT_VERSION: o->mode = PackMode::Version; return true;
    case OPT_AUTO_ROTATE: o->autoRotate = true; return true;
    case OPT_NO_AUTO_ROTATE: o->autoRotate = false; return true;
    case OPT_CHECK: o->infoCheck = true; return true;
    case OPT_FORCE: o->force = true; return true;
    case OPT_NO_HINT: o->story.flags |= EXTENSION_NO_HINT; return true;
    case OPT_KIOSK: o->story.flags |= EXTENSION_KIOSK; return true;
    case OPT_KIOSK_EXIT: {
      std::string why;
      if (!ParseKeyCombination(arg, &o->kioskExit, &why)) {
        *error = "invalid --kiosk-exit: " + why;
        return false;
      }
      // Naming the exit keys asks for a kiosk show, but only once the combination has proved
      // valid.
      o->story.flags |= EXTENSION_KIOSK;
      return true;
    }
    case OPT_SORT: {
      std::string order = arg;
      if (order == "name") o->sort = PackSort::Name;
      else if (order == "date") o->sort = PackSort::Date;
      else if (order == "none") o->sort = PackSort::None;
      else return Bad(error, "sort order (name, date or none)", arg);
      return true;
    }
    case OPT_TARGET: {
      std::string target = arg;
      if (target == "linux") o->target = PackTarget::Linux;
      else if (target == "linux-x86-64") o->target = PackTarget::LinuxX8664;
      else if (target == "linux-arm64") o->target = PackTarget::LinuxArm64;
      else if (target == "windows") o->target = PackTarget::Windows;
      else if (target == "web") o->target = PackTarget::Web;
      else return Bad(error, "target (linux, linux-x86-64, linux-arm64, windows or web)", arg);
      return true;
    }
    default: return ApplySetting(id, arg, o, error);
  }
}

// Checks what no single option can tell, how the options and inputs fit together. The result is
// read from whether `error` is still empty, so it must be empty on entry.
bool CheckShape(PackOptions* o, std::string* error) {
  if (o->mode == PackMode::Help || o->mode == PackMode::Version || o->mode == PackMode::EffectsHelp) return true;
  // These two modes read an existing show, so they need exactly one input and none of the checks
  // on output or captions below.
  if (o->mode == PackMode::Info || o->mode == PackMode::Extract) {
    if (o->inputs.size() != 1) *error = "expected exactly one SHOW";
    return error->empty();
  }
  // The tests form one chain, so just the first problem found is reported. The empty caption comes
  // before the template test, which therefore sees only text that is not empty.
  if (o->infoCheck) *error = "--check checks a show that exists: vorlix-pack --info --check SHOW (packing decodes every picture anyway)";
  else if (o->output.empty()) *error = "no output show given (-o SHOW)";
  else if (o->output == "-") *error = "-o -: a show is a program, which cannot be written to standard output; name a file (-o SHOW)";
  else if (o->inputs.empty()) *error = "no pictures given";
  else if (o->caption.empty()) *error = "empty --caption";
  else if (CaptionKindOf(o->caption) == CaptionKind::Template && !CaptionTemplateValid(o->caption, error)) return false;
  return error->empty();
}

}  // namespace

// Runs in a fixed order: defaults, options, inputs, the flags that follow from other settings, and
// last the check of the whole. `error` must be empty when it is called, because CheckShape judges
// by it.
bool ParsePackOptions(int argc, char** argv, PackOptions* options, std::string* error) {
  // Has to come before the options, which change single fields of these defaults; later it would
  // wipe out what the user chose.
  ShowSetDefaults(&options->settings);
  options->fontUtf8 = options->settings.captionStyle.faceName;
  std::vector<std::string> names;
  // Room for all the names at once, so the strings are not moved while the table points to them.
  // `names` lives as long as the loop that uses the table.
  names.reserve(USER_FLAG_COUNT);
  std::vector<option> table = LongOptions(&names);
  // Keeps getopt_long from printing messages of its own, since errors go back to the caller in
  // `error`.
  opterr = 0;
  // The position is a global of the C library, so it is set back for a fresh parse, and two parses
  // must not run at the same time.
  optind = 1;
  int id;
  // The leading colon makes a missing value come back as ':' instead of '?', so the two errors can
  // have their own messages. getopt_long also accepts a long name cut short as long as it is
  // unambiguous, and an exact name wins over longer ones: --loop is not confused with
  // --loop-music.
  while ((id = getopt_long(argc, argv, ":o:j:qvrh", table.data(), nullptr)) != -1) {
    if (id == '?') {
      *error = std::string("unknown option '") + argv[optind - 1] + "'";
      return false;
    }
    if (id == ':') {
      *error = std::string("option '") + argv[optind - 1] + "' needs a value";
      return false;
    }
    if (!ApplyOption(id, optarg, options, error)) return false;
  }
  // GNU getopt_long moves the other arguments behind the options as it goes, so "a.jpg -o show
  // b.jpg" leaves a.jpg and b.jpg here, in their order. What follows a lone -- lands here too,
  // even when it starts with a dash.
  for (int i = optind; i < argc; ++i) options->inputs.push_back(argv[i]);
  SlideShow* s = &options->settings;
  // The window mode decides this bit, 0 being full screen, and overrules whatever --flags said
  // about it. It has to wait until all options are read, as --window and --flags may come in
  // either order.
  if (s->windowMode == 0) s->flags |= SHOW_FULL_SCREEN;
  else s->flags &= ~static_cast<uint32_t>(SHOW_FULL_SCREEN);
  // Set for every show, so a --flags mask without these bits cannot turn them off.
  s->flags |= SHOW_CENTER_WINDOW | SHOW_POPUP;
  // Players that know no kiosk still advance and loop it, whatever came before.
  if (options->story.flags & EXTENSION_KIOSK) s->flags |= SHOW_AUTO_ADVANCE | SHOW_LOOP;
  // Comes after the inputs are collected because the check counts them.
  return CheckShape(options, error);
}
