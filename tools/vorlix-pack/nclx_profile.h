// The colours of a HEIF or AVIF picture that states them by nclx (colour
// primaries, transfer and matrix codes, as phones write for Display P3)
// instead of by an ICC profile. The decoder applies the matrix itself; the
// primaries and the transfer are what the picture's RGB samples mean, and
// an ICC profile made from them lets the same conversion to sRGB happen as
// for a picture that embeds one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class NclxVerdict {
  None,     // not HEIF or AVIF, unreadable, or no nclx: nothing stated
  Profile,  // `icc` holds an RGB profile of the stated primaries and transfer
  Hdr,      // a PQ or HLG transfer, which needs tone mapping, not a profile
};

// Reads the nclx of the primary picture of `bytes` with libheif.
NclxVerdict NclxIccProfile(const uint8_t* bytes, size_t size, std::vector<uint8_t>* icc);
