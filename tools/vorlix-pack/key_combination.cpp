// Key combinations; see the header.
#include "key_combination.h"

#include <cctype>

#include "show_extension.h"
#include "windows.h"

namespace {

struct NamedKey {
  const char* name;
  uint32_t key;
};

// Names are in lower case because KeyOf compares them with lowered text. Where two names share a
// code, KeyCombinationName writes the first, so "esc" parses but comes back as "escape".
const NamedKey kNamedKeys[] = {
    {"space", VK_SPACE},   {"return", VK_RETURN}, {"enter", VK_RETURN}, {"tab", VK_TAB},
    {"backspace", VK_BACK}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},   {"insert", VK_INSERT},
    {"delete", VK_DELETE}, {"home", VK_HOME},     {"end", VK_END},      {"pageup", VK_PRIOR},
    {"pagedown", VK_NEXT}, {"left", VK_LEFT},     {"right", VK_RIGHT},  {"up", VK_UP},
    {"down", VK_DOWN},
};

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Returns 0 for a name it doesn't know, which ParseKeyCombination takes as failure. Letters and
// digits need no table, as their virtual-key codes are their upper-case ASCII codes: "q" gives
// 0x51.
uint32_t KeyOf(const std::string& name) {
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return uint32_t(std::toupper(static_cast<unsigned char>(name[0])));
  for (const NamedKey& k : kNamedKeys)
    if (name == k.name) return k.key;
  // The digit after 'f' guarantees std::stoi a number to read, so it cannot throw here.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    const int n = std::stoi(name.substr(1));
    // Comparing with the number written back refuses what std::stoi lets through: "f05" reads as 5
    // and "f1x" as 1, but neither matches its text.
    if (n >= 1 && n <= 12 && name.substr(1) == std::to_string(n)) return uint32_t(VK_F1 + n - 1);
  }
  return 0;
}

uint32_t ModifierOf(const std::string& name) {
  if (name == "ctrl" || name == "control") return KEYS_CONTROL;
  if (name == "alt") return KEYS_ALT;
  if (name == "shift") return KEYS_SHIFT;
  return 0;
}

}  // namespace

bool ParseKeyCombination(const std::string& text, uint32_t* combination, std::string* error) {
  const std::string lower = Lower(text);
  uint32_t modifiers = 0, key = 0;
  size_t start = 0;
  // Each part before a '+' must be a modifier and the last part the key. "ctrl+" leaves an empty
  // last part, which KeyOf refuses.
  for (;;) {
    const size_t plus = lower.find('+', start);
    const std::string part = lower.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    if (plus == std::string::npos) {
      key = KeyOf(part);
      if (key == 0) {
        *error = "'" + text + "' ends in no key this tool knows (a letter, a digit, F1-F12, home, pagedown, ...)";
        return false;
      }
      break;
    }
    const uint32_t modifier = ModifierOf(part);
    if (modifier == 0) {
      *error = "'" + part + "' in '" + text + "' is not ctrl, alt or shift";
      return false;
    }
    // A modifier given twice sets the same bit again, so "ctrl+ctrl+q" equals "ctrl+q".
    modifiers |= modifier;
    start = plus + 1;
  }
  // Shift alone does not count: "shift+f5" is refused. `combination` is written only after this
  // last check.
  if (!(modifiers & (KEYS_CONTROL | KEYS_ALT))) {
    *error = "'" + text + "' needs ctrl or alt, or anyone passing by could end the show";
    return false;
  }
  *combination = modifiers | key;
  return true;
}

std::string KeyCombinationName(uint32_t combination) {
  std::string name;
  if (combination & KEYS_CONTROL) name += "ctrl+";
  if (combination & KEYS_ALT) name += "alt+";
  if (combination & KEYS_SHIFT) name += "shift+";
  const uint32_t key = combination & 0xFF;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return name + char(std::tolower(int(key)));
  if (key >= VK_F1 && key < VK_F1 + 12) return name + "f" + std::to_string(key - VK_F1 + 1);
  for (const NamedKey& k : kNamedKeys)
    if (k.key == key) return name + k.name;
  // A code without a name still gets a text, such as "key 200", though ParseKeyCombination does
  // not read that form.
  return name + "key " + std::to_string(key);
}
