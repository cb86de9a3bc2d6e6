// Options are checked here, before anything is read or made, so that a
// mistyped size or rate never costs a rendering.
#include "render_options.h"

#include "number_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Turns the command line into a RenderOptions or refuses it with a message. ParseRenderOptions
// walks the arguments once: plain flags are compared directly, options with a value go through
// TakeValue and then a parser of their own, and what remains is taken as the show. Checks that
// depend on several options wait until after the loop, so the order of the arguments does not
// matter to them. Help and version return at once, leaving later arguments unread and the required
// ones unchecked. A repeated option overrides the earlier one, while a second show is refused.
const char RENDER_USAGE[] =
    "Usage: vorlix-render SHOW -o OUT [options]\n"
    "Plays SHOW on a virtual screen and writes what it shows, with its music,\n"
    "as a video file, from the first picture to the end of the show (a looping\n"
    "show once through).\n"
    "\n"
    "  -o, --output FILE   the video to write (replaced only when complete)\n"
    "  --size WxH          screen size in pixels (default 1920x1080)\n"
    "  --fps N             frames a second (default 30, at most 240)\n"
    "  --format F          mp4 (H.264 + AAC, the default), webm (VP9 + Opus),\n"
    "                      webm-av1 (AV1 + Opus), mkv-lossless (FFV1 + FLAC);\n"
    "                      without it, a .webm or .mkv output chooses, and\n"
    "                      another extension than .mp4 is refused\n"
    "  --quality Q         draft, good (default; also normal) or best (also high):\n"
    "                      each a constant quality, with no bit rate ceiling\n"
    "  --delay MS          each picture stays MS milliseconds after its change,\n"
    "                      instead of the show's own delay\n"
    "  -q, --quiet         no progress bar and no summary\n"
    "  -h, --help          this text\n"
    "  --version           the version\n"
    "\n"
    "A show that does not advance by itself is rendered as if it did, with its\n"
    "delay or --delay. Exit status: 0 done, 1 failed, 2 usage error.\n";

namespace {

// Splits at the first lower-case x, so "1920x1080" gives 1920 and 1080, while "1920X1080" has no
// separator and fails. The width may already be stored when the height is refused, so the outputs
// count only on true.
bool ParseSize(const std::string& text, int* width, int* height) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseInt(text.substr(0, x), RENDER_MIN_SIDE, RENDER_MAX_SIDE, width) &&
         ParseInt(text.substr(x + 1), RENDER_MIN_SIDE, RENDER_MAX_SIDE, height);
}

// Names must match exactly, case included, and `format` is left alone when none does. The table
// repeats the names in VideoFormatName, so a new format has to be added to both.
bool ParseFormat(const std::string& text, VideoFormat* format) {
  static const struct {
    const char* name;
    VideoFormat format;
  } kFormats[] = {{"mp4", VideoFormat::Mp4},
                  {"webm", VideoFormat::WebmVp9},
                  {"webm-av1", VideoFormat::WebmAv1},
                  {"mkv-lossless", VideoFormat::MkvLossless}};
  for (const auto& f : kFormats)
    if (text == f.name) {
      *format = f.format;
      return true;
    }
  return false;
}

// The aliases end up as the same levels, so later code sees just three. An unknown word leaves
// `quality` unchanged.
bool ParseQuality(const std::string& text, VideoQuality* quality) {
  if (text == "draft") *quality = VideoQuality::Draft;
  else if (text == "good" || text == "normal") *quality = VideoQuality::Good;
  else if (text == "best" || text == "high") *quality = VideoQuality::Best;
  else return false;
  return true;
}

// Ignores case, so "CLIP.WEBM" ends with ".webm". The length test comes first because a text
// shorter than the tail would put the start of the comparison before the string.
bool EndsWith(const std::string& text, const char* tail) {
  size_t n = strlen(tail);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

// Whether the last part of the path has a dot after its first character.
bool HasExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of('.');
  // In "v1.2/show" the last dot is at 2 and the name starts at 5, so there is no extension. In
  // "out/.video" both are at 4, and a hidden file's leading dot does not count either.
  return dot != std::string::npos && dot > start;
}

// The value of an option, given as "--name VALUE" or "--name=VALUE".
bool TakeValue(int argc, char** argv, int* i, const std::string& arg, const char* name, std::string* value,
               bool* matched) {
  // The return value and `matched` together tell three cases apart: false means the option is
  // there but its value is missing, true with `matched` set means a value was taken, and true
  // without it means the argument is something else.
  const std::string prefix = std::string(name) + "=";
  *matched = false;
  if (arg == name) {
    *matched = true;
    if (*i + 1 >= argc) return false;
    *value = argv[++*i];
    // The index now stands on the value, so the caller's loop steps past it instead of reading it
    // as another argument.
    return true;
  }
  // Searching backwards from position 0 can match only at the very start. "--size=" counts as
  // given, with an empty value for the option's own parser to judge.
  if (arg.rfind(prefix, 0) == 0) {
    *matched = true;
    *value = arg.substr(prefix.size());
    return true;
  }
  return true;
}

}  // namespace

const char* VideoFormatName(VideoFormat format) {
  switch (format) {
    case VideoFormat::Mp4: return "mp4";
    case VideoFormat::WebmVp9: return "webm";
    case VideoFormat::WebmAv1: return "webm-av1";
    case VideoFormat::MkvLossless: return "mkv-lossless";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

bool ParseRenderOptions(int argc, char** argv, RenderOptions* o, std::string* error) {
  bool formatGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    bool matched = false;
    // Captures by reference, because TakeValue may move `i` and resets `matched` on each call.
    // Each use below must therefore look at `matched` before the next option is tried.
    auto option = [&](const char* name) {
      if (!TakeValue(argc, argv, &i, arg, name, &value, &matched)) {
        *error = std::string(name) + " needs a value";
        return false;
      }
      return true;
    };
    if (arg == "-h" || arg == "--help") {
      o->mode = RenderMode::Help;
      return true;
    }
    if (arg == "--version") {
      o->mode = RenderMode::Version;
      return true;
    }
    if (arg == "-q" || arg == "--quiet") {
      o->quiet = true;
      continue;
    }
    // The short form takes its value only from the next argument; "-oclip.mp4" falls through to
    // the unknown option message.
    if (arg == "-o") {
      if (i + 1 >= argc) {
        *error = "-o needs a value";
        return false;
      }
      o->output = argv[++i];
      continue;
    }
    if (!option("--output")) return false;
    if (matched) {
      o->output = value;
      continue;
    }
    if (!option("--size")) return false;
    if (matched) {
      if (!ParseSize(value, &o->width, &o->height)) {
        *error = "--size " + value + ": not WIDTHxHEIGHT with each side " + std::to_string(RENDER_MIN_SIDE) + " to " +
                 std::to_string(RENDER_MAX_SIDE);
        return false;
      }
      continue;
    }
    if (!option("--fps")) return false;
    if (matched) {
      if (!ParseInt(value, 1, RENDER_MAX_FPS, &o->fps)) {
        *error = "--fps " + value + ": not a whole number from 1 to " + std::to_string(RENDER_MAX_FPS);
        return false;
      }
      continue;
    }
    if (!option("--format")) return false;
    if (matched) {
      if (!ParseFormat(value, &o->format)) {
        *error = "--format " + value + ": not mp4, webm, webm-av1 or mkv-lossless";
        return false;
      }
      // Makes --format outweigh the file name: "--format mp4 -o clip.webm" stays MP4.
      formatGiven = true;
      continue;
    }
    if (!option("--quality")) return false;
    if (matched) {
      if (!ParseQuality(value, &o->quality)) {
        *error = "--quality " + value + ": not draft, good (normal) or best (high)";
        return false;
      }
      continue;
    }
    if (!option("--delay")) return false;
    if (matched) {
      if (!ParseInt(value, 0, RENDER_MAX_DELAY_MS, &o->delayMs)) {
        *error = "--delay " + value + ": not a whole number of milliseconds from 0 to " +
                 std::to_string(RENDER_MAX_DELAY_MS);
        return false;
      }
      continue;
    }
    // A lone "-" is not treated as an option and goes on to be the show. A show whose name begins
    // with a dash has to be given with a folder, as in "./-name".
    if (arg.size() > 1 && arg[0] == '-') {
      *error = "unknown option " + arg;
      return false;
    }
    if (!o->show.empty()) {
      *error = "more than one show given (" + o->show + ", " + arg + ")";
      return false;
    }
    o->show = arg;
  }
  if (o->show.empty()) {
    *error = "no show given";
    return false;
  }
  if (o->output.empty()) {
    *error = "no output given (-o FILE)";
    return false;
  }
  // MP4 is written with its index first, which needs a file to seek in.
  if (o->output == "-") {
    *error = "-o -: a video cannot be written to standard output; name a file (-o FILE)";
    return false;
  }
  // Has to follow the loop, since --format may come after -o, and precede the even-size check,
  // which depends on the format chosen here. "clip.mkv" selects lossless and "clip.avi" is
  // refused, while "clip" and "clip.m4v" keep the format already in `o`.
  if (!formatGiven) {
    if (EndsWith(o->output, ".webm")) o->format = VideoFormat::WebmVp9;
    else if (EndsWith(o->output, ".mkv")) o->format = VideoFormat::MkvLossless;
    else if (!EndsWith(o->output, ".mp4") && !EndsWith(o->output, ".m4v") && HasExtension(o->output)) {
      *error = o->output + ": not a kind of video this tool writes (.mp4, .webm, .mkv); name one of those, or give --format";
      return false;
    }
  }
  // 4:2:0 colour keeps one chroma sample for each two by two pixels.
  if (o->format != VideoFormat::MkvLossless && (o->width % 2 != 0 || o->height % 2 != 0)) {
    *error = "--size " + std::to_string(o->width) + "x" + std::to_string(o->height) + ": " +
             VideoFormatName(o->format) + " needs an even width and height";
    // An odd side such as 1921 is refused here for the other formats but passes for lossless,
    // which takes the screen's pixels without reducing their colour.
    return false;
  }
  // From here on the show and the output are both named, and the size suits the format.
  return true;
}
