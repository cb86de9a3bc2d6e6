// The colour profile a picture carries, and whether its colours must be
// converted for the show: the player draws every sample as sRGB, so a
// picture made for Adobe RGB, ProPhoto or Display P3 would look dull or
// brown unless it is converted to sRGB when it is packed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class ProfileVerdict {
  None,     // no profile, or one lcms2 cannot read: the samples are taken as sRGB
  Srgb,     // sRGB itself: nothing to do
  OtherRgb, // an RGB space other than sRGB: convert to sRGB
  NotRgb,   // grey, CMYK or another space, which the loaders deal with as they do today
};

// Judged with lcms2: an RGB profile is sRGB when its colorants and tone
// curves are sRGB's (a matrix profile), or, for a table-based one, when its
// description names sRGB.
ProfileVerdict JudgeProfile(const uint8_t* icc, size_t size);

enum class JpegProfile { None, Found, Cut };

// Gathers the ICC profile of a JPEG stream from its APP2 "ICC_PROFILE"
// chunks, in their sequence order. Cut: the bytes end before the first scan,
// so the profile may be incomplete (a stream read only in part).
JpegProfile JpegIccProfile(const uint8_t* jpeg, size_t size, std::vector<uint8_t>* profile);
