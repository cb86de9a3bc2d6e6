// The frame is laid out as LAME lays out its own: an MPEG frame header with
// the stream's version, rate and channel mode, side information of zeros
// (so that a player that knows no tag decodes silence), "Info" for a
// constant rate or "Xing" for a varying one, the frame and byte counts, a
// 100-entry seek table and a quality figure, then the 36-byte LAME
// extension, whose bytes 21 to 23 hold the delay and padding and whose
// last four hold CRC-16s of the music and of the frame before them.
#include "mp3_info_frame.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char ENCODER_NAME[] = "LAME3.100";  // what lamemp3enc's library calls itself
constexpr size_t TAG_FIELDS = 4 + 4 + 4 + 4 + 100 + 4;  // name, flags, frames, bytes, seek table, quality
constexpr size_t EXTENSION_BYTES = 36;
constexpr int MAX_PADDING = 0xFFF;

struct FrameHeader {
  uint32_t bits = 0;
  bool mpeg1 = false;
  int rate = 0;
  int kbps = 0;
  bool mono = false;
  size_t length = 0;
};

const int RATES[3] = {44100, 48000, 32000};
const int KBPS[2][15] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};

size_t FrameLength(bool mpeg1, int kbps, int rate, bool padded) {
  return size_t((mpeg1 ? 144000 : 72000) * kbps / rate) + (padded ? 1 : 0);
}

// A layer III frame header with a bitrate of its own (not free format).
bool ReadHeader(const uint8_t* p, FrameHeader* h) {
  const uint32_t bits = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  const uint32_t version = (bits >> 19) & 3, layer = (bits >> 17) & 3;
  const uint32_t bitrateIndex = (bits >> 12) & 0xF, rateIndex = (bits >> 10) & 3;
  if ((bits & 0xFFE00000u) != 0xFFE00000u || version == 1 || layer != 1 || bitrateIndex == 0 ||
      bitrateIndex == 0xF || rateIndex == 3) {
    return false;
  }
  h->bits = bits;
  h->mpeg1 = version == 3;
  h->rate = RATES[rateIndex] >> (h->mpeg1 ? 0 : version == 2 ? 1 : 2);
  h->kbps = KBPS[h->mpeg1][bitrateIndex];
  h->mono = ((bits >> 6) & 3) == 3;
  h->length = FrameLength(h->mpeg1, h->kbps, h->rate, (bits >> 9) & 1);
  return true;
}

// CRC-16 with the polynomial 0x8005, bits taken lowest first, from zero:
// the one the extension's two checksums use.
uint16_t Crc16(const uint8_t* p, size_t size, uint16_t crc = 0) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

void Put32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (24 - 8 * i));
}

// The extension's stereo mode (0 mono, 1 stereo, 2 dual channel, 3 joint
// stereo) from the header's channel mode (0 stereo, 1 joint, 2 dual, 3 mono).
uint8_t StereoMode(uint32_t headerBits) {
  static const uint8_t MODES[4] = {1, 3, 2, 0};
  return MODES[(headerBits >> 6) & 3];
}

// Its two bits for the rate the music was made at: up to 32 kHz, 44.1, 48.
uint8_t SourceRate(int rate) { return rate == 44100 ? 1 : rate == 48000 ? 2 : 0; }

}  // namespace

bool AddInfoFrame(std::vector<uint8_t>* mp3, int64_t samples, int encoderDelay) {
  const std::vector<uint8_t>& stream = *mp3;
  FrameHeader first;
  std::vector<size_t> offsets;
  int lowestKbps = 0;
  bool varies = false;
  for (size_t at = 0; at < stream.size();) {
    FrameHeader h;
    if (stream.size() - at < 4 || !ReadHeader(&stream[at], &h) || h.length > stream.size() - at) return false;
    if (offsets.empty()) {
      first = h;
      lowestKbps = h.kbps;
    } else if (h.mpeg1 != first.mpeg1 || h.rate != first.rate || h.mono != first.mono) {
      return false;
    }
    varies = varies || h.kbps != first.kbps;
    lowestKbps = std::min(lowestKbps, h.kbps);
    offsets.push_back(at);
    at += h.length;
  }
  const int64_t samplesPerFrame = first.mpeg1 ? 1152 : 576;
  const int64_t padding = int64_t(offsets.size()) * samplesPerFrame - encoderDelay - samples;
  if (offsets.empty() || samples <= 0 || encoderDelay < 0 || encoderDelay > MAX_PADDING || padding < 0 ||
      padding > MAX_PADDING) {
    return false;
  }

  // The stream's own bitrate where its frame holds the tag, so that a
  // constant-rate file stays one bitrate throughout; otherwise the lowest
  // that does.
  const size_t sideInfo = first.mpeg1 ? (first.mono ? 17 : 32) : (first.mono ? 9 : 17);
  const size_t needed = 4 + sideInfo + TAG_FIELDS + EXTENSION_BYTES;
  int bitrateIndex = int((first.bits >> 12) & 0xF);
  if (varies || FrameLength(first.mpeg1, first.kbps, first.rate, false) < needed) {
    bitrateIndex = 1;
    while (bitrateIndex < 14 && FrameLength(first.mpeg1, KBPS[first.mpeg1][bitrateIndex], first.rate, false) < needed) {
      ++bitrateIndex;
    }
  }
  const size_t length = FrameLength(first.mpeg1, KBPS[first.mpeg1][bitrateIndex], first.rate, false);
  if (length < needed) return false;
  // No CRC and no padding byte; the rest of the header as the stream has it.
  const uint32_t header = (first.bits & ~(0xFu << 12) & ~(1u << 9)) | (1u << 16) | (uint32_t(bitrateIndex) << 12);

  std::vector<uint8_t> frame(length, 0);
  Put32(&frame[0], header);
  size_t at = 4 + sideInfo;
  std::memcpy(&frame[at], varies ? "Xing" : "Info", 4);
  Put32(&frame[at + 4], 1 | 2 | 4 | 8);
  Put32(&frame[at + 8], uint32_t(offsets.size()));
  const uint64_t total = uint64_t(length) + stream.size();
  Put32(&frame[at + 12], uint32_t(total));
  // Where in the file each hundredth of the music starts, in 256ths of it.
  for (size_t i = 0; i < 100; ++i) {
    const uint64_t position = length + offsets[i * offsets.size() / 100];
    frame[at + 16 + i] = uint8_t(std::min<uint64_t>(255, position * 256 / total));
  }
  // at + 116: the quality figure stays 0, as nothing here knows one.
  at += TAG_FIELDS;

  uint8_t* extension = &frame[at];
  std::memcpy(extension, ENCODER_NAME, 9);
  extension[9] = varies ? 0 : 1;  // tag revision 0; the bitrate method: unknown, or constant
  extension[20] = uint8_t(std::min(255, varies ? lowestKbps : first.kbps));
  extension[21] = uint8_t(encoderDelay >> 4);
  extension[22] = uint8_t(((encoderDelay & 0xF) << 4) | (padding >> 8));
  extension[23] = uint8_t(padding);
  extension[24] = uint8_t((SourceRate(first.rate) << 6) | (StereoMode(first.bits) << 2));
  Put32(&extension[28], uint32_t(total));
  const uint16_t musicCrc = Crc16(stream.data(), stream.size());
  extension[32] = uint8_t(musicCrc >> 8);
  extension[33] = uint8_t(musicCrc);
  const uint16_t tagCrc = Crc16(frame.data(), at + 34);
  extension[34] = uint8_t(tagCrc >> 8);
  extension[35] = uint8_t(tagCrc);

  mp3->insert(mp3->begin(), frame.begin(), frame.end());
  return true;
}
