// The canonical 44-byte RIFF header (a "fmt " chunk of 16 bytes for PCM,
// then the "data" chunk), all fields little-endian.
#include "tests/support/wav_fixture.h"

#include <cmath>
#include <string>

namespace {

constexpr uint32_t kRate = 8000;
constexpr double kAmplitude = 8000;

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void Put(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

std::vector<uint8_t> ToneWav(double seconds, double frequency) {
  const uint32_t samples = uint32_t(seconds * kRate);
  std::vector<uint8_t> wav;
  Put(wav, "RIFF");
  Put(wav, 36 + samples * 2, 4);
  Put(wav, "WAVEfmt ");
  Put(wav, 16, 4);
  Put(wav, 1, 2);  // PCM
  Put(wav, 1, 2);  // one channel
  Put(wav, kRate, 4);
  Put(wav, kRate * 2, 4);  // bytes a second
  Put(wav, 2, 2);          // bytes a sample
  Put(wav, 16, 2);         // bits a sample
  Put(wav, "data");
  Put(wav, samples * 2, 4);
  for (uint32_t i = 0; i < samples; ++i)
    Put(wav, uint16_t(int16_t(std::lround(kAmplitude * std::sin(2 * M_PI * frequency * i / kRate)))), 2);
  return wav;
}
