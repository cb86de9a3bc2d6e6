// The script of timed events for the virtual screen: one event a line,
// "TIME_MS COMMAND ARGS"; blank lines and lines starting with '#' are
// skipped. Keys are named as virtual keys (Right, Escape, F4, a letter or a
// digit); positions are screen pixels; a wheel turn is one event per notch.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "screen/virtual/virtual_screen.h"
#include "win32/user.h"

namespace vorlix {

namespace {

// Turns the script text into timed input events and snapshot requests. loadScript cuts the text
// into lines, reads a time and a command from each, and leaves the rest of the line to
// ParseEvents, which looks names up with KeyFromName and ButtonFromName and builds events with the
// small helpers. Errors travel back as text, to which loadScript adds the line number. Results
// collect in a local list and go to schedule and scheduleSnapshot after the last line has passed,
// so the screen's queue is untouched by a script that fails.
struct KeyName {
  const char* name;
  unsigned key;
};

constexpr KeyName kKeyNames[] = {
    {"left", VK_LEFT},       {"right", VK_RIGHT},      {"up", VK_UP},         {"down", VK_DOWN},
    {"escape", VK_ESCAPE},   {"esc", VK_ESCAPE},       {"space", VK_SPACE},   {"home", VK_HOME},
    {"end", VK_END},         {"pageup", VK_PRIOR},     {"prior", VK_PRIOR},   {"pagedown", VK_NEXT},
    {"next", VK_NEXT},       {"return", VK_RETURN},    {"enter", VK_RETURN},  {"backspace", VK_BACK},
    {"back", VK_BACK},       {"tab", VK_TAB},          {"pause", VK_PAUSE},   {"insert", VK_INSERT},
    {"delete", VK_DELETE},   {"shift", VK_SHIFT},      {"control", VK_CONTROL}, {"ctrl", VK_CONTROL},
    {"alt", VK_MENU},        {"menu", VK_MENU},
};

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which a plain char above 0x7F can
  // have.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The virtual-key code a name stands for; 0 when it names none.
unsigned KeyFromName(const std::string& raw) {
  std::string name = Lower(raw);
  // "VK_ESCAPE" and "Escape" both end up as "escape" here, and "vk_a" becomes "a".
  if (name.rfind("vk_", 0) == 0) name = name.substr(3);
  // Letters and digits have their upper-case ASCII code as virtual key, so "a" gives 0x41. This
  // comes before the function keys, so a lone "f" is the letter F.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return unsigned(std::toupper(static_cast<unsigned char>(name[0])));
  for (const KeyName& k : kKeyNames)
    if (name == k.name) return k.key;
  if (name.size() >= 2 && name[0] == 'f') {
    int n = std::atoi(name.c_str() + 1);
    // Comparing the digits with the number printed back rejects what atoi lets through: "f5x" and
    // "f05" both read as 5 but fail here. "f10" gives VK_F1 + 9.
    if (n >= 1 && n <= 12 && name.substr(1) == std::to_string(n)) return unsigned(VK_F1 + n - 1);
  }
  return 0;
}

// Leaves `button` unset when the name is unknown, so callers must test the result before using it.
bool ButtonFromName(const std::string& raw, MouseButton& button) {
  std::string name = Lower(raw);
  if (name == "left") button = MouseButton::left;
  else if (name == "right") button = MouseButton::right;
  else if (name == "middle") button = MouseButton::middle;
  else return false;
  return true;
}

InputEvent Event(InputEvent::Kind kind) {
  InputEvent e;
  e.kind = kind;
  return e;
}

InputEvent KeyEvent(InputEvent::Kind kind, unsigned key, bool alt) {
  InputEvent e = Event(kind);
  e.virtualKey = key;
  e.alt = alt;
  return e;
}

InputEvent MouseEvent(InputEvent::Kind kind, MouseButton button, int x, int y) {
  InputEvent e = Event(kind);
  e.button = button;
  e.x = x, e.y = y;
  return e;
}

// One line's events; an empty `error` means it parsed.
std::vector<InputEvent> ParseEvents(const std::string& command, std::istringstream& args, std::string& error) {
  using Kind = InputEvent::Kind;
  std::vector<InputEvent> out;
  std::string name;
  if (command == "key" || command == "keydown" || command == "keyup" || command == "alt+key") {
    args >> name;
    unsigned key = KeyFromName(name);
    // A missing name arrives here too: it stays empty and stands for no key.
    if (!key) {
      error = "unknown key '" + name + "'";
      return out;
    }
    bool alt = command == "alt+key";
    // Alt is held around the key. "alt+key F4" yields Alt down, F4 down, F4 up, Alt up, and the
    // last has the alt flag off because Alt is no longer held by then.
    if (alt) out.push_back(KeyEvent(Kind::keyDown, VK_MENU, true));
    if (command != "keyup") out.push_back(KeyEvent(Kind::keyDown, key, alt));
    if (command != "keydown") out.push_back(KeyEvent(Kind::keyUp, key, alt));
    if (alt) out.push_back(KeyEvent(Kind::keyUp, VK_MENU, false));
  } else if (command == "char") {
    args >> name;
    // Extraction skips blanks, so a space cannot be sent this way, and a UTF-8 character of
    // several bytes is refused.
    if (name.size() != 1) {
      error = "char needs one character";
      return out;
    }
    InputEvent e = Event(Kind::character);
    e.character = static_cast<unsigned char>(name[0]);
    out.push_back(e);
  } else if (command == "move") {
    int x, y;
    if (!(args >> x >> y)) error = "move needs X Y";
    else out.push_back(MouseEvent(Kind::mouseMove, MouseButton::left, x, y));
  } else if (command == "press" || command == "release" || command == "click" || command == "dblclick") {
    MouseButton button;
    int x, y;
    if (!(args >> name >> x >> y) || !ButtonFromName(name, button)) {
      error = command + " needs BUTTON X Y (BUTTON left, right or middle)";
      return out;
    }
    int presses = command == "dblclick" ? 2 : 1;
    // A double click is down, up, down, up at one position, and the four events share the line's
    // time.
    for (int i = 0; i < presses; ++i) {
      if (command != "release") out.push_back(MouseEvent(Kind::buttonDown, button, x, y));
      if (command != "press") out.push_back(MouseEvent(Kind::buttonUp, button, x, y));
    }
  } else if (command == "wheel") {
    int notches;
    // The limit bounds how many events one line can create, as a turn of -3 becomes three events
    // of -120.
    if (!(args >> notches) || notches == 0 || notches < -1000 || notches > 1000) {
      error = "wheel needs a nonzero number of notches";
      return out;
    }
    for (int i = 0; i < std::abs(notches); ++i) {
      InputEvent e = Event(Kind::wheel);
      e.wheelDelta = notches > 0 ? 120 : -120;
      out.push_back(e);
    }
  } else {
    error = "unknown command '" + command + "'";
  }
  return out;
}

}  // namespace

bool VirtualScreen::loadScript(const std::string& text, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  struct Pending {
    uint64_t time;
    bool snapshot;
    std::vector<InputEvent> events;
    std::string path;
  };
  std::vector<Pending> parsed;
  // Everything is checked before anything is scheduled: a bad script runs nothing.
  while (std::getline(lines, line)) {
    // Blank lines and comments count too, so the number in an error matches the line in the file.
    ++number;
    std::istringstream args(line);
    std::string timeText, command;
    if (!(args >> timeText) || timeText[0] == '#') continue;
    char* end = nullptr;
    unsigned long long time = std::strtoull(timeText.c_str(), &end, 10);
    std::string where = "line " + std::to_string(number) + ": ";
    // strtoull accepts a sign and wraps "-5" to a huge value, hence the test for a leading digit.
    // `*end` catches "12ms", and an overflowing number comes back as the largest value, which the
    // limit rejects.
    if (!std::isdigit(static_cast<unsigned char>(timeText[0])) || *end || time > (1ull << 40)) {
      error = where + "'" + timeText + "' is not a time in milliseconds";
      return false;
    }
    if (!(args >> command)) {
      error = where + "no command";
      return false;
    }
    command = Lower(command);
    Pending p{time, command == "snapshot", {}, {}};
    std::string problem;
    if (p.snapshot) {
      if (!(args >> p.path)) problem = "snapshot needs a file name";
    } else {
      p.events = ParseEvents(command, args, problem);
    }
    std::string extra;
    // Leftover words are errors, so a '#' after a command does not start a comment, and a
    // snapshot's file name cannot contain spaces.
    if (problem.empty() && (args >> extra)) problem = "unexpected '" + extra + "'";
    if (!problem.empty()) {
      error = where + problem;
      return false;
    }
    parsed.push_back(std::move(p));
  }
  // Lines may stand in any time order, since the queue sorts by time. Entries with equal times
  // keep the order they are added in, which holds a key's down before its up.
  for (const Pending& p : parsed) {
    if (p.snapshot) scheduleSnapshot(p.time, p.path);
    for (const InputEvent& e : p.events) schedule(p.time, e);
  }
  return true;
}

}  // namespace vorlix
