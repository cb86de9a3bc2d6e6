// xwd's dump: a big-endian header of 25 words, the window name, the colour
// map, then the pixels.
#include "tests/support/xwd_screenshot.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

uint32_t BigEndian(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Counts the zero bits below the mask's lowest set bit: 0xFF00 gives 8. A zero mask gives 0, where
// the loop would otherwise never end.
int MaskShift(uint32_t mask) {
  int shift = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++shift;
  return shift;
}

}  // namespace

bool ReadXwd(const std::string& bytes, Image& image) {
  // 25 words of 4 bytes; every word read below lies inside them.
  if (bytes.size() < 100) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  auto word = [&](int i) { return BigEndian(b + 4 * i); };
  const uint32_t headerSize = word(0), width = word(4), height = word(5), byteOrder = word(7);
  const uint32_t bitsPerPixel = word(11), bytesPerLine = word(12), ncolours = word(19);
  const uint32_t masks[3] = {word(14), word(15), word(16)};  // red, green, blue
  if (bitsPerPixel != 32 || width == 0 || height == 0 || width > 16384 || height > 16384) return false;
  // The header size already includes the window name; each colour map entry after it takes 12
  // bytes.
  const size_t start = size_t(headerSize) + size_t(ncolours) * 12;
  // Rows may be padded, so bytesPerLine can exceed width * 4 but not fall below it.
  if (bytes.size() < start + size_t(bytesPerLine) * height || bytesPerLine < width * 4) return false;
  image.width = int(width);
  image.height = int(height);
  image.rgb.assign(size_t(width) * height * 3, 0);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = b + start + size_t(y) * bytesPerLine + 4 * x;
      const uint32_t v = byteOrder ? BigEndian(p) : uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
      uint8_t* out = &image.rgb[(size_t(y) * width + x) * 3];
      // With v = 0x00123456 and a green mask of 0xFF00, the masked 0x3400 shifted by 8 stores
      // 0x34.
      for (int c = 0; c < 3; ++c) out[c] = uint8_t((v & masks[c]) >> MaskShift(masks[c]));
    }
  return true;
}

bool CaptureRoot(const std::string& display, Image& image) {
  const std::string command = "timeout 10 xwd -root -silent -display '" + display + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  std::string bytes;
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) bytes.append(chunk, n);
  const bool ended = pclose(pipe) == 0;
  // A timeout or a failing xwd gives a nonzero status, so a dump cut short that way is not parsed.
  return ended && ReadXwd(bytes, image);
}
