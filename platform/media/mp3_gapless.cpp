// The layout read here is the Xing/Info frame's (a 4-byte name, 4 bytes of
// flags saying which fields follow: frame count, byte count, a 100-byte
// seek table, a quality figure) and the LAME extension after it, whose
// bytes 21 to 23 hold the encoder delay and the end padding, 12 bits each.
#include "media/mp3_gapless.h"

#include <cstring>

namespace vorlix {

namespace {

// What a decoder's synthesis filter adds before the first sample it gives
// back, and so also takes off the end padding.
constexpr int64_t kDecoderDelay = 529;

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool IsTagName(const uint8_t* p) { return std::memcmp(p, "Info", 4) == 0 || std::memcmp(p, "Xing", 4) == 0; }

// An encoder's name starts with letters or digits (LAME, Lavc, Lavf ...);
// an empty extension is zeros.
bool IsEncoderName(const uint8_t* p) {
  for (int i = 0; i < 4; ++i) {
    const bool alnum = (p[i] >= '0' && p[i] <= '9') || (p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= 'a' && p[i] <= 'z');
    if (!alnum && !(i > 0 && p[i] == '.')) return false;
  }
  return true;
}

}  // namespace

size_t Id3v2Length(const uint8_t* head, size_t size) {
  if (size < 10 || std::memcmp(head, "ID3", 3) != 0) return 0;
  if (head[3] == 0xFF || head[4] == 0xFF) return 0;
  size_t body = 0;
  for (int i = 6; i < 10; ++i) {
    if (head[i] & 0x80) return 0;
    body = (body << 7) | head[i];
  }
  const bool footer = (head[5] & 0x10) != 0;
  return 10 + body + (footer ? 10 : 0);
}

Mp3Music Mp3MusicFromTag(const uint8_t* frame, size_t size) {
  Mp3Music none;
  if (size < 4) return none;
  const uint32_t header = BigEndian32(frame);
  if ((header & 0xFFE00000u) != 0xFFE00000u) return none;  // frame sync
  const uint32_t version = (header >> 19) & 3;             // 0: 2.5, 2: 2, 3: 1
  const uint32_t layer = (header >> 17) & 3;               // 1: layer III
  const uint32_t rateIndex = (header >> 10) & 3;
  const uint32_t bitrateIndex = (header >> 12) & 0xF;
  // Free format (0) has no length of its own to bound the tag by.
  if (version == 1 || layer != 1 || rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 0xF) return none;
  static const int32_t kRates[3] = {44100, 48000, 32000};
  static const int32_t kKbps[2][15] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
  const bool mpeg1 = version == 3;
  const int32_t rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  // The tag is read within its own frame, never from the next one.
  const size_t frameLength = size_t((mpeg1 ? 144000 : 72000) * kKbps[mpeg1][bitrateIndex] / rate) + ((header >> 9) & 1);
  if (size > frameLength) size = frameLength;
  const bool mono = ((header >> 6) & 3) == 3;
  const bool crc = ((header >> 16) & 1) == 0;
  const size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const int64_t samplesPerFrame = mpeg1 ? 1152 : 576;

  size_t at = 4 + (crc ? 2 : 0) + sideInfo;
  if (size < at + 8 || !IsTagName(frame + at)) return none;
  const uint32_t flags = BigEndian32(frame + at + 4);
  at += 8;
  if (!(flags & 1)) return none;  // without a frame count the end is unknown
  if (size < at + 4) return none;
  const int64_t frames = BigEndian32(frame + at);
  at += 4;
  if (flags & 2) at += 4;
  if (flags & 4) at += 100;
  if (flags & 8) at += 4;
  if (size < at + 24 || !IsEncoderName(frame + at)) return none;
  const uint8_t* delays = frame + at + 21;
  const int64_t encoderDelay = (int64_t(delays[0]) << 4) | (delays[1] >> 4);
  const int64_t padding = (int64_t(delays[1] & 0x0F) << 8) | delays[2];

  const int64_t decoded = frames * samplesPerFrame;
  const int64_t first = encoderDelay + kDecoderDelay;
  const int64_t end = decoded - (padding > kDecoderDelay ? padding - kDecoderDelay : 0);
  if (frames == 0 || end <= first) return none;
  Mp3Music music;
  music.found = true;
  music.sampleRate = rate;
  music.firstSample = first;
  music.endSample = end;
  music.decodedSamples = decoded;
  music.samplesPerFrame = samplesPerFrame;
  return music;
}

}  // namespace vorlix
