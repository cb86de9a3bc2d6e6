// Helpers of the payload tests; see the header.
#include "payload_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/jpeg_fixture.h"

namespace fs = std::filesystem;

// Stream buffer iterators take the bytes raw and skip no white space. A file that cannot be opened
// gives an empty vector rather than an error.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A directory iterator promises no order, so the names are sorted to make them comparable with a
// fixed list.
std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

Bytes MakeJpeg(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      // Red runs from 0 to 255 across the row: at width 8, x = 7 gives 7 * 255 / 7 = 255. The max
      // keeps a picture one pixel wide from dividing by zero.
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
      p[2] = 128;
    }
  }
  return EncodeJpeg(pixels.data(), width, height, 3);
}

void PayloadBuilder::Raw(const Bytes& data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
void PayloadBuilder::Raw(const std::string& data) { bytes.insert(bytes.end(), data.begin(), data.end()); }

SlideShow DistinctSettings(uint32_t flags) {
  SlideShow s{};
  s.flags = flags;
  s.delay = 2.5f;
  s.backgroundColour = 0x00112233;
  s.windowMode = 2;
  s.windowWidth = 800;
  s.windowHeight = 600;
  s.effectMask = 0x00ABCDEF;
  s.gamma = 1.8f;
  // The struct starts zeroed, so the bytes after the name are 0; the writer test compares the
  // caption block with memcmp and relies on that.
  strcpy(s.captionStyle.faceName, "Arial");
  // A negative value shows whether the sign survives the unsigned field: -20 is stored as
  // 0xFFFFFFEC.
  s.captionStyle.height = -20;
  s.captionStyle.bold = 1;
  s.captionStyle.italic = 2;
  s.captionStyle.textColour = 0x00445566;
  s.captionStyle.backgroundColour = 0x00778899;
  s.captionStyle.transparent = 3;
  s.captionStyle.position = 7;
  return s;
}

void PayloadBuilder::U32(uint32_t value) {
  // Low byte first, whatever the host's own order: 0x00112233 becomes 33 22 11 00.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PayloadBuilder::F32(float value) {
  uint32_t bits;
  memcpy(&bits, &value, 4);
  U32(bits);
}

void PayloadBuilder::Text(const std::string& text, size_t field) {
  // The field starts as zeros, so a shorter text is padded; one that fills the field or is longer
  // is cut and gets no NUL.
  Bytes data(field, 0);
  memcpy(data.data(), text.data(), std::min(text.size(), field));
  Raw(data);
}

void PayloadBuilder::Header(const SlideShow& s, uint32_t flags) {
  Raw(std::string("VORLIX-SCR"));
  // The stored flags are the parameter; s.flags is ignored, so a test can store flags that differ
  // from its settings.
  U32(flags);
  F32(s.delay);
  U32(s.backgroundColour);
  U32(static_cast<uint32_t>(s.windowMode));
  U32(static_cast<uint32_t>(s.windowWidth));
  U32(static_cast<uint32_t>(s.windowHeight));
  U32(s.effectMask);
  F32(s.gamma);
  Text(s.captionStyle.faceName, 64);
  U32(static_cast<uint32_t>(s.captionStyle.height));
  U32(static_cast<uint32_t>(s.captionStyle.bold));
  U32(static_cast<uint32_t>(s.captionStyle.italic));
  U32(s.captionStyle.textColour);
  U32(s.captionStyle.backgroundColour);
  U32(static_cast<uint32_t>(s.captionStyle.transparent));
  U32(static_cast<uint32_t>(s.captionStyle.position));
}

