// Little-endian 32-bit fields of the payload, independent of the host's order.
#pragma once

#include <cstdint>
#include <cstring>

// Builds and splits 32-bit values byte by byte with shifts, so a field may sit at any alignment;
// floats travel as their bit pattern through the integer pair.
inline uint32_t PayloadGetU32(const uint8_t* p) {
  // Bytes 78 56 34 12 (hex) give 0x12345678.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

inline float PayloadGetF32(const uint8_t* p) {
  uint32_t bits = PayloadGetU32(p);
  float value;
  // Copying the bits avoids a pointer cast, which would break the aliasing rules.
  memcpy(&value, &bits, sizeof value);
  return value;
}

inline void PayloadPutU32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

inline void PayloadPutF32(uint8_t* p, float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  PayloadPutU32(p, bits);
}
