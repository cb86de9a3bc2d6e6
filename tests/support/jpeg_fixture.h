// Test fixtures as JPEG streams: encodes a picture held in memory with
// libjpeg's compressor, so tests make exactly the streams they need instead of
// committing binary files, and can open them as stdio streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct JpegEncodeOptions {
  int quality = 90;
  bool progressive = false;  // the library's standard progressive script
  bool oneScanPerBand = false;  // progressive, one scan per coefficient and component (190 scans in colour)
  bool storeRgb = false;     // keep colour as RGB instead of converting it to YCbCr
  bool fullChroma = false;   // no chroma subsampling (4:4:4)
  bool storeYcck = false;    // 4-component input stored as YCCK instead of CMYK
};

// Encodes `width` x `height` pixels, top row first, rows packed: 1 component
// is grey, 3 are red, green, blue, 4 are C, M, Y, K as stored in the stream
// (the library writes an Adobe marker; Adobe's convention is 255 = no ink).
std::vector<uint8_t> EncodeJpeg(const uint8_t* pixels, int width, int height, int components,
                                const JpegEncodeOptions& options = {});

// A picture of one colour (components values repeated).
std::vector<uint8_t> EncodeUniformJpeg(int width, int height, std::vector<uint8_t> colour,
                                       const JpegEncodeOptions& options = {});

// Writes `bytes` to a new file at `path`; false when it cannot.
bool WriteJpegFile(const char* path, const std::vector<uint8_t>& bytes);

// A readable stdio stream holding `bytes` (any size, empty included), at its
// start. The caller closes it with fclose.
FILE* OpenJpegStream(const std::vector<uint8_t>& bytes);

// Offset of the first marker FF `code` in `bytes`, or -1.
long FindJpegMarker(const std::vector<uint8_t>& bytes, uint8_t code);
