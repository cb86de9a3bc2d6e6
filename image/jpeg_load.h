// Decodes one JPEG stream from a stdio stream into a Bitmap: BITMAP_GREY for
// greyscale streams, BITMAP_BGR for everything in colour (YCbCr, RGB, and CMYK
// or YCCK converted to BGR), rows padded to 4 bytes, optionally bottom-up.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "image/bitmap.h"

// The most memory one decode may need: the pixel buffer plus, for progressive
// and other multi-scan streams, the library's buffer of all DCT coefficients
// (2 bytes a sample). 1 GiB holds a 100-megapixel camera picture even when it
// is progressive, and turns away a header that claims more than a desktop
// process should hold for one slide before a single row is allocated.
constexpr uint64_t JPEG_MAX_DECODE_BYTES = uint64_t{1} << 30;

// Streams with more scans than this are refused: each scan is a full pass over
// the picture, so a small file of many empty scans would otherwise stall the
// show for minutes. Encoders write about ten.
constexpr int JPEG_MAX_SCANS = 100;

// Reads from `file` at its current position (the SOI marker); the position
// afterwards is unspecified. `bitmap` is an empty caller-owned record.
// Returns IMG_OK; IMG_BAD_STREAM when the header or the start of decoding
// fails, or the colour space has no picture type; IMG_DECODE_ERROR for an
// unsupported coding process, or a failure while rows are decoded (the pixel
// buffer is then released); IMG_NO_MEMORY when the picture is too large for
// JPEG_MAX_DECODE_BYTES (record untouched) or an allocation fails.
uint16_t JpegLoad(FILE* file, Bitmap* bitmap, int bottomUp);

// JpegLoad with a memory limit of the caller's choice instead of
// JPEG_MAX_DECODE_BYTES; fuzzers and tests use small ones.
uint16_t JpegLoadLimited(FILE* file, Bitmap* bitmap, int bottomUp, uint64_t maxDecodeBytes);

// JpegLoadLimited that also gives the number of warnings the library raised
// on a successful decode: data it had to make up (a stream that ends early)
// or to step over (corrupt data). The authoring tool refuses such streams,
// since in a show the bytes that follow one are the next record, not an end.
uint16_t JpegLoadCounted(FILE* file, Bitmap* bitmap, int bottomUp, uint64_t maxDecodeBytes, long* warnings);

// JpegLoad from `size` bytes in memory, read as a file ending after them
// would be. `*reachedEnd` (when given) becomes 1 when the decoder asked for
// bytes past the end, so a caller holding only part of a longer file knows
// the result may differ from reading the file itself. While `cancel` (when
// given) is nonzero the decode stops soon, with IMG_DECODE_ERROR and nothing
// kept. Safe on any thread: the load touches nothing but its arguments.
uint16_t JpegLoadBytes(const uint8_t* data, size_t size, Bitmap* bitmap, int bottomUp, const std::atomic<int>* cancel,
                       int* reachedEnd);
