// Short sound files for the music tests, made in memory: 16-bit mono PCM WAV
// at 8 kHz, which every media framework here plays and every encoder takes.
#pragma once

#include <cstdint>
#include <vector>

// `seconds` of a sine of `frequency` Hz at about a quarter of full scale;
// silence when `frequency` is 0.
std::vector<uint8_t> ToneWav(double seconds, double frequency);
inline std::vector<uint8_t> SilenceWav(double seconds) { return ToneWav(seconds, 0); }
