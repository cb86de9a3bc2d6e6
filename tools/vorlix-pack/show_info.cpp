// --info: the show described once (show_description.h) and laid out plainly
// or as JSON. The JSON is built with nlohmann-json, which escapes texts and
// writes numbers; the layout (one top-level field a line, one entry a line,
// everything inside on that line) is this file's. A delay, gamma or time
// that is not a finite number, which the reader accepts and the player
// clamps, is null in JSON: the format has no way to write it.
#include "show_info.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "ansi_text.h"
#include "extension_names.h"
#include "key_combination.h"
#include "image/jpeg_load.h"
#include "show_check.h"
#include "show_description.h"
#include "show_settings.h"

namespace {

using Json = nlohmann::ordered_json;

// Any mode other than 0 and 1 is shown with its size and raw number: mode 2 at 800 by 600 gives
// "window 800x600 (mode 2)".
std::string WindowText(const SlideShow& s) {
  if (s.windowMode == 0) return "full screen";
  if (s.windowMode == 1) return "window fitted to each picture";
  return "window " + std::to_string(s.windowWidth) + "x" + std::to_string(s.windowHeight) + " (mode " +
         std::to_string(s.windowMode) + ")";
}

// The range test keeps the index inside the nine names. Anything else is reported as top-left with
// the stored number kept visible, so 12 gives "top-left (12)".
std::string PositionText(int32_t position) {
  return position >= 0 && position < 9 ? POSITION_NAMES[position] : "top-left (" + std::to_string(position) + ")";
}

// What the extension block says about one picture, as ", shows 3 s, ..."; empty when nothing.
std::string PictureExtraText(const PictureDescription& picture) {
  // Every part begins with a comma because PrintPlain appends the result straight after the
  // caption.
  if (!picture.hasExtra) return "";
  const PictureExtra& extra = picture.extra;
  std::string text;
  char seconds[32];
  snprintf(seconds, sizeof seconds, "%g", extra.seconds);
  // The test is for non-zero, not for positive, so a negative or non-finite time still shows up in
  // the output.
  if (extra.seconds != 0) text += std::string(", shows ") + seconds + " s";
  if (extra.effect != 0) text += ", effect " + EffectName(extra.effect);
  if (extra.motion != MOTION_NONE) text += ", motion " + MotionName(extra.motion);
  return text;
}

void PrintExtension(const ExtensionDescription& e) {
  if (e.offset < 0) {
    printf("extension: none\n");
    return;
  }
  printf("extension: version %u at offset %lld, %lld bytes: %s\n", e.version, static_cast<long long>(e.offset),
         static_cast<long long>(e.size), e.status.c_str());
  // DescribeShow copies the values only for a block that was read; otherwise they are still
  // defaults and would mislead if printed.
  if (e.result != EXTENSION_READ) return;
  const ShowExtension& x = e.values;
  printf("extension flags: 0x%04X (%s)\n", x.flags,
         FormatBits(x.flags, EXTENSION_FLAG_NAMES, EXTENSION_FLAG_NAME_COUNT).c_str());
  // Element 0 is skipped here, while ExtensionJson writes it even when it is zero. Both loops
  // treat zero in the later elements as not set.
  for (int i = 1; i < EXTENSION_SHOW_VALUE_COUNT; ++i) {
    const uint32_t value = x.*EXTENSION_SHOW_VALUES[i].field;
    if (value == 0) continue;  // not set
    // Comparing the member pointer picks out the one value that is printed as a key combination
    // instead of a number, wherever it stands in the table.
    if (EXTENSION_SHOW_VALUES[i].field == &ShowExtension::kioskExit)
      printf("extension %s: %s\n", EXTENSION_SHOW_VALUES[i].name, KeyCombinationName(value).c_str());
    else
      printf("extension %s: %u\n", EXTENSION_SHOW_VALUES[i].name, value);
  }
  printf("extension pictures: %d\n", x.pictureCount);
}

// Prints the settings in a fixed order, then two lines for each picture. Texts taken from the show
// pass through Printable before they reach the terminal.
void PrintPlain(const ShowDescription& d) {
  const SlideShow& s = d.settings;
  const CaptionStyle& c = s.captionStyle;
  printf("show: %s\nplayer: %s\npayload at offset %lld (scan from %lld)\n", d.path.c_str(), PlayerKindName(d.player),
         static_cast<long long>(d.payloadOffset), static_cast<long long>(d.scanStart));
  printf("flags: 0x%04X (%s)\n", s.flags, FormatBits(s.flags, SHOW_FLAG_NAMES, SHOW_FLAG_NAME_COUNT).c_str());
  printf("delay: %g s\nbackground: %s\nwindow: %s\n", s.delay, FormatColour(s.backgroundColour).c_str(),
         WindowText(s).c_str());
  printf("effects: 0x%06X (%s)\ngamma: %g\n", s.effectMask,
         FormatBits(s.effectMask, EFFECT_NAMES, EFFECT_NAME_COUNT).c_str(), s.gamma);
  printf("caption font: \"%s\", height %d%s%s\n", Printable(d.faceName).c_str(), c.height, c.bold ? ", bold" : "",
         c.italic ? ", italic" : "");
  printf("caption colours: text %s, background %s, %s\ncaption position: %s\n", FormatColour(c.textColour).c_str(),
         FormatColour(c.backgroundColour).c_str(), c.transparent ? "transparent" : "opaque",
         PositionText(c.position).c_str());
  if (!d.hasMusic) {
    printf("music: none\n");
  } else {
    printf("music: \"%s\", %u bytes at offset %lld, %s\n", Printable(d.music.name).c_str(), d.music.size,
           static_cast<long long>(d.music.offset), d.music.format.c_str());
  }
  PrintExtension(d.extension);
  printf("entries: %zu\n", d.pictures.size());
  for (size_t i = 0; i < d.pictures.size(); ++i) {
    const PictureDescription& p = d.pictures[i];
    const EntryInfo& e = p.record;
    // The second line is left open here; each branch below adds its own ending and the newline.
    printf("%5zu  %s\n       record at %u, caption \"%s\"%s", i + 1, Printable(p.name).c_str(), p.recordOffset,
           Printable(p.caption).c_str(), PictureExtraText(p).c_str());
    // The order of these tests matters: the dimensions and decodeBytes mean something only once
    // the record was read and its picture header found. The shift by 20 turns bytes into whole MB
    // and drops the rest, so 314,572,800 bytes print as 300 MB.
    if (e.result != PAYLOAD_OK) printf(", damaged: %s\n", PayloadResultText(e.result));
    else if (!e.headerFound) printf(", JPEG %lld bytes, picture header cannot be read\n", static_cast<long long>(e.jpegSize));
    else if (e.decodeBytes > JPEG_MAX_DECODE_BYTES)
      printf(", JPEG %lld bytes, %dx%d, needs %llu MB to decode: more than the player allows\n",
             static_cast<long long>(e.jpegSize), e.width, e.height, static_cast<unsigned long long>(e.decodeBytes >> 20));
    else printf(", JPEG %lld bytes, %dx%d\n", static_cast<long long>(e.jpegSize), e.width, e.height);
  }
}

// JSON has one kind of number: a whole one is written whole ("delay": 5),
// any other as the shortest decimal that reads back as the same float.
Json Number(float value) {
  if (!std::isfinite(value)) return nullptr;
  // The bound keeps the cast well inside int64_t and below 2^53, where whole numbers also fit a
  // double exactly. Larger whole values take the decimal route below.
  if (value == std::trunc(value) && std::fabs(value) < 9.0e15f) return static_cast<int64_t>(value);
  char text[32];
  // Going through text avoids the digits that widening would expose: 0.1f is written as 0.1, not
  // 0.10000000149011612. to_chars adds no terminator, so one byte of the buffer is held back for
  // it.
  const std::to_chars_result end = std::to_chars(text, text + sizeof text - 1, value);
  *end.ptr = '\0';
  return strtod(text, nullptr);
}

// "#RRGGBB"; bits above the 24 (which the player ignores) are not shown.
std::string JsonColour(COLORREF colour) {
  char text[16];
  // A COLORREF keeps red in its lowest byte, so the bytes are taken from the bottom up: 0x00FF8000
  // becomes "#0080FF".
  snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return text;
}

// Starting from an explicit array matters when no names come back: the field is then [] where a
// default Json value would be null.
Json Names(uint32_t bits, const NamedBit* names, int count) {
  Json list = Json::array();
  for (const std::string& name : BitNames(bits, names, count)) list.push_back(name);
  return list;
}

// There are three shapes: null when the show has no block, location and status alone when the
// block could not be read, and the values as well when it was.
Json ExtensionJson(const ExtensionDescription& e) {
  if (e.offset < 0) return nullptr;
  Json json = {{"offset", e.offset}, {"size", e.size}, {"version", e.version},
               {"read", e.result == EXTENSION_READ}, {"status", e.status}};
  if (e.result != EXTENSION_READ) return json;
  const ShowExtension& x = e.values;
  json["flagNames"] = Names(x.flags, EXTENSION_FLAG_NAMES, EXTENSION_FLAG_NAME_COUNT);
  for (int i = 0; i < EXTENSION_SHOW_VALUE_COUNT; ++i) {
    if (i > 0 && x.*EXTENSION_SHOW_VALUES[i].field == 0) continue;  // not set
    json[EXTENSION_SHOW_VALUES[i].name] = x.*EXTENSION_SHOW_VALUES[i].field;
  }
  json["pictures"] = x.pictureCount;
  return json;
}

// The seconds, effect and motion keys exist only when the extension block describes the picture,
// so a reader must test for them. An "error" key appears in two cases: a damaged record, which
// then has no jpegSize, width or height, and an unreadable picture header, where jpegSize is given
// and both dimensions are null.
Json PictureJson(const PictureDescription& p) {
  Json json = {{"name", p.name}, {"recordOffset", p.recordOffset}, {"caption", p.caption}};
  if (p.hasExtra) {
    json["seconds"] = Number(p.extra.seconds);
    json["effect"] = p.extra.effect == 0 ? Json(nullptr) : Names(p.extra.effect, EFFECT_NAMES, EFFECT_NAME_COUNT);
    json["motion"] = MotionName(p.extra.motion);
  }
  const EntryInfo& e = p.record;
  if (e.result != PAYLOAD_OK) {
    json["error"] = PayloadResultText(e.result);
  } else {
    json["jpegSize"] = e.jpegSize;
    json["width"] = e.headerFound ? Json(e.width) : Json(nullptr);
    json["height"] = e.headerFound ? Json(e.height) : Json(nullptr);
    if (!e.headerFound) json["error"] = "picture header cannot be read";
  }
  return json;
}

// The ordered JSON type keeps keys as inserted, so the order here is the order printed. PrintJson
// looks for the "entries" key by name to lay it out differently; renaming it means changing both.
Json ShowJson(const ShowDescription& d) {
  const SlideShow& s = d.settings;
  const CaptionStyle& c = s.captionStyle;
  Json json = {
      {"show", d.path},
      {"player", PlayerKindName(d.player)},
      {"payloadOffset", d.payloadOffset},
      {"flags", s.flags},
      {"flagNames", Names(s.flags, SHOW_FLAG_NAMES, SHOW_FLAG_NAME_COUNT)},
      {"delay", Number(s.delay)},
      {"backgroundColour", JsonColour(s.backgroundColour)},
      {"windowMode", s.windowMode},
      {"windowWidth", s.windowWidth},
      {"windowHeight", s.windowHeight},
      {"effectMask", s.effectMask},
      {"effectNames", Names(s.effectMask, EFFECT_NAMES, EFFECT_NAME_COUNT)},
      {"gamma", Number(s.gamma)},
      {"captionStyle",
       {{"faceName", d.faceName}, {"height", c.height}, {"bold", c.bold}, {"italic", c.italic},
        {"textColour", JsonColour(c.textColour)}, {"transparent", c.transparent},
        {"backgroundColour", JsonColour(c.backgroundColour)}, {"position", c.position}}},
  };
  json["music"] = d.hasMusic ? Json{{"name", d.music.name}, {"size", d.music.size}, {"offset", d.music.offset},
                                    {"format", d.music.format}}
                             : Json(nullptr);
  json["extension"] = ExtensionJson(d.extension);
  json["entries"] = Json::array();
  for (const PictureDescription& picture : d.pictures) json["entries"].push_back(PictureJson(picture));
  return json;
}

// One value on one line: {"a": 1, "b": [2, 3]}.
std::string OneLine(const Json& value) {
  // Containers are walked recursively to get a space after each comma and colon, which the
  // library's compact dump leaves out. Keys are dumped as JSON strings so that they are quoted and
  // escaped.
  if (value.is_object() || value.is_array()) {
    std::string text;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!text.empty()) text += ", ";
      if (value.is_object()) text += Json(it.key()).dump() + ": ";
      text += OneLine(*it);
    }
    return value.is_object() ? "{" + text + "}" : "[" + text + "]";
  }
  // With the replace handler, bytes that are not valid UTF-8, as a path may contain, become
  // replacement characters; the default handler would throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Builds the whole text before writing any of it, with each top-level field on its own line and
// the entries spread one to a line.
void PrintJson(const ShowDescription& d) {
  const Json json = ShowJson(d);
  std::string text = "{";
  for (auto it = json.begin(); it != json.end(); ++it) {
    text += (it == json.begin() ? "\n  " : ",\n  ") + Json(it.key()).dump() + ": ";
    if (it.key() != "entries") {
      text += OneLine(*it);
      continue;
    }
    text += "[";
    // The separator goes before each entry, so no comma trails the last one. An empty list closes
    // on the same line as [].
    for (size_t i = 0; i < it->size(); ++i) text += (i ? ",\n    " : "\n    ") + OneLine((*it)[i]);
    text += it->empty() ? "]" : "\n  ]";
  }
  fputs((text + "\n}\n").c_str(), stdout);
}

}  // namespace

// Describes the show first and then reports problems, so a show with damaged entries is still
// printed in full on standard output while the messages go to standard error. Only a show that
// cannot be opened gives no description. The OpenShow destructor closes the file on every return.
int ShowInfo(const std::string& path, bool json, bool check) {
  OpenShow open;
  int result = OpenShowFile(path, &open);
  if (result != PAYLOAD_OK) return ReportOpenFailure(path, open, result);
  const ShowDescription description = DescribeShow(path, open);
  if (json) PrintJson(description);
  else PrintPlain(description);
  int damaged = ReportDamagedEntries(path, open);
  const ExtensionLayout& extension = open.layout.extension;
  // A show without a block has a negative offset and is not at fault; only a block that is present
  // but could not be read is counted.
  if (extension.offset >= 0 && extension.result != EXTENSION_READ) {
    fprintf(stderr, "vorlix-pack: %s: extension block at offset %lld: %s; the show plays without it\n", path.c_str(),
            static_cast<long long>(extension.offset), ExtensionResultText(extension.result));
    ++damaged;
  }
  if (check) damaged += CheckShowPictures(path, open);
  // Damaged records, an unread extension block and failed picture checks share one total, so any
  // one of them makes the exit code 1.
  return damaged == 0 ? 0 : 1;
}
