// A first MP3 frame that carries an Info/Xing tag with a LAME extension, as
// an encoder writes one, for tests to put before a stream of audio frames.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

struct InfoFrameFields {
  uint8_t header[4] = {0xFF, 0xFB, 0x90, 0xC4};  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, mono
  size_t length = 417;                           // the frame's length for that header
  size_t sideInfo = 17;                          // bytes between the header (and CRC) and the tag
  const char* name = "Info";
  uint32_t flags = 1;                            // 1 frame count, 2 byte count, 4 seek table, 8 quality
  uint32_t frames = 0;
  bool lame = true;                              // the extension with the delay and padding
  const char* encoder = "LAME3.100";             // its first 9 bytes
  int delay = 576;
  int padding = 0;
};

inline std::vector<uint8_t> InfoFrame(const InfoFrameFields& f) {
  std::vector<uint8_t> frame(f.length, 0);
  std::memcpy(frame.data(), f.header, 4);
  size_t at = 4 + ((f.header[1] & 1) ? 0 : 2) + f.sideInfo;
  auto put32 = [&](uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) frame[at++] = uint8_t(value >> shift);
  };
  std::memcpy(&frame[at], f.name, 4);
  at += 4;
  put32(f.flags);
  if (f.flags & 1) put32(f.frames);
  if (f.flags & 2) put32(uint32_t(f.length));
  if (f.flags & 4) at += 100;
  if (f.flags & 8) put32(50);
  if (f.lame) {
    std::memcpy(&frame[at], f.encoder, std::strlen(f.encoder) < 9 ? std::strlen(f.encoder) : 9);
    frame[at + 21] = uint8_t(f.delay >> 4);
    frame[at + 22] = uint8_t(((f.delay & 0xF) << 4) | (f.padding >> 8));
    frame[at + 23] = uint8_t(f.padding);
  }
  return frame;
}
