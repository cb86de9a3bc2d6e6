// A whole number given on a command line or in a list of settings.
#pragma once

#include <string>

// Reads all of `text` as a number from `low` to `high`; false for an empty
// text, anything after the number, or a number out of range (leading white
// space is allowed, as strtol allows it). `base` is strtoll's: 10 reads
// decimals only, 0 also 0x-prefixed hexadecimal and 0-prefixed octal.
bool ParseInt(const std::string& text, long long low, long long high, long long* value, int base = 10);
// The base for numbers that settings may also give in hexadecimal (flags, masks).
constexpr int ANY_BASE = 0;
// The same for a value that fits an int.
bool ParseInt(const std::string& text, int low, int high, int* value, int base = 10);
