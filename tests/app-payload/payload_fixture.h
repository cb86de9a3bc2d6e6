// Shared helpers of the payload and vorlix-pack tests: a scratch folder,
// whole-file reads and writes, small JPEG pictures made with libjpeg's
// compressor, a byte-for-byte builder of payloads that is independent of the
// writer under test; built programs run through tests/support/child_process.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "slide_show.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wav_fixture.h"

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
std::vector<std::string> ListFolder(const std::string& path);

// A width x height colour picture, a smooth gradient so that it compresses.
Bytes MakeJpeg(int width, int height);

// Settings whose every header field holds a value of its own, none of them
// 0, so that a field read from or written to another's place shows; the
// window mode is a framed one. The flags are `flags`.
SlideShow DistinctSettings(uint32_t flags = 0);

// Appends payload fields in the byte layout of the show format.
struct PayloadBuilder {
  Bytes bytes;
  void U32(uint32_t value);
  void F32(float value);
  void Text(const std::string& text, size_t field);  // NUL-padded fixed field
  void Raw(const Bytes& data);
  void Raw(const std::string& data);
  // The magic and the 124-byte header for `show`'s settings and `flags`.
  void Header(const SlideShow& show, uint32_t flags);
};


