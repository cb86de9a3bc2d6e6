// Turning a JPEG stream upright as its EXIF orientation asks: losslessly, by
// rearranging the DCT blocks, when the picture's size allows a perfect
// transform; otherwise by decoding, turning the pixels and encoding again at
// the given quality with the stream's own chroma subsampling. Either way the
// EXIF block is kept with its orientation set to 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class OrientMethod { Lossless, Reencoded };

// `orientation` is 2..8. Returns false with `error` set when the stream
// cannot be read; `method` says which way was taken.
bool JpegOrient(const std::vector<uint8_t>& jpeg, int orientation, int quality, bool allowLossless,
                std::vector<uint8_t>* upright, OrientMethod* method, std::string* error);
