// The gamma curve shared by display maps and frames: a byte v becomes
// truncate(pow(v / 255, 1 / gamma) x 255 + 0.5).
#pragma once

#include <cstdint>

// Fills table[0..255] for a gamma above 0 (the caller decides when to apply it).
void GammaTableFill(double gamma, uint8_t table[256]);
