// Key combinations as people write them, "ctrl+alt+q": modifiers (ctrl or
// control, alt, shift) and one key (a letter, a digit, F1 to F12, or a
// named key such as home or pagedown), joined by '+', in any case. They are
// stored as the player reads them: the virtual-key code in the low byte and
// KEYS_ modifier bits above it.
#pragma once

#include <cstdint>
#include <string>

// False, with `error` saying why, for anything else, and for a combination
// without Ctrl or Alt, which anyone passing by could press by chance.
bool ParseKeyCombination(const std::string& text, uint32_t* combination, std::string* error);

// The combination written back as "ctrl+alt+q".
std::string KeyCombinationName(uint32_t combination);
