// sRGB's colorants as an ICC profile holds them, adapted to the D50 white
// of the profile connection space (IEC 61966-2-1 primaries, Bradford
// adaptation, as in the sRGB profiles cameras and editors embed), and its
// tone curve: linear below 0.04045, else ((v + 0.055) / 1.055)^2.4. The
// tolerances take in the rounding of s15Fixed16 numbers and of sampled or
// parametric curves; anything further away is converted, which for a
// profile that is nearly sRGB changes little and loses nothing.
#include "colour_profile.h"

#include <cmath>
#include <cstring>
#include <lcms2.h>
#include <map>
#include <string>

namespace {

constexpr double COLORANT_TOLERANCE = 0.003;
constexpr double CURVE_TOLERANCE = 0.004;  // about one level in 255

double SrgbToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

bool Near(const cmsCIEXYZ* xyz, double x, double y, double z) {
  return xyz != nullptr && std::fabs(xyz->X - x) < COLORANT_TOLERANCE && std::fabs(xyz->Y - y) < COLORANT_TOLERANCE &&
         std::fabs(xyz->Z - z) < COLORANT_TOLERANCE;
}

bool SrgbCurve(const cmsToneCurve* curve) {
  if (curve == nullptr) return false;
  for (int i = 0; i <= 20; ++i) {
    double v = i / 20.0;
    if (std::fabs(cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(v)) - SrgbToLinear(v)) > CURVE_TOLERANCE) {
      return false;
    }
  }
  return true;
}

bool MatrixIsSrgb(cmsHPROFILE profile) {
  auto colorant = [&](cmsTagSignature tag) { return static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag)); };
  auto curve = [&](cmsTagSignature tag) { return static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag)); };
  return Near(colorant(cmsSigRedColorantTag), 0.4361, 0.2225, 0.0139) &&
         Near(colorant(cmsSigGreenColorantTag), 0.3851, 0.7169, 0.0971) &&
         Near(colorant(cmsSigBlueColorantTag), 0.1431, 0.0606, 0.7141) && SrgbCurve(curve(cmsSigRedTRCTag)) &&
         SrgbCurve(curve(cmsSigGreenTRCTag)) && SrgbCurve(curve(cmsSigBlueTRCTag));
}

bool DescriptionNamesSrgb(cmsHPROFILE profile) {
  char text[256] = {};
  if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text) == 0) return false;
  return strstr(text, "sRGB") != nullptr;
}

}  // namespace

ProfileVerdict JudgeProfile(const uint8_t* icc, size_t size) {
  if (icc == nullptr || size == 0) return ProfileVerdict::None;
  cmsHPROFILE profile = cmsOpenProfileFromMem(icc, static_cast<cmsUInt32Number>(size));
  if (profile == nullptr) return ProfileVerdict::None;
  ProfileVerdict verdict;
  if (cmsGetColorSpace(profile) != cmsSigRgbData) {
    verdict = ProfileVerdict::NotRgb;
  } else if (cmsIsMatrixShaper(profile)) {
    verdict = MatrixIsSrgb(profile) ? ProfileVerdict::Srgb : ProfileVerdict::OtherRgb;
  } else {
    verdict = DescriptionNamesSrgb(profile) ? ProfileVerdict::Srgb : ProfileVerdict::OtherRgb;
  }
  cmsCloseProfile(profile);
  return verdict;
}

JpegProfile JpegIccProfile(const uint8_t* jpeg, size_t size, std::vector<uint8_t>* profile) {
  static const char TAG[] = "ICC_PROFILE";  // with its NUL, 12 bytes
  std::map<int, std::vector<uint8_t>> chunks;
  size_t at = 2;
  bool complete = false;
  while (at + 4 <= size && jpeg[at] == 0xFF) {
    uint8_t marker = jpeg[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) {
      complete = true;
      break;
    }
    size_t length = (size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
    if (length < 2 || at + 2 + length > size) break;
    const uint8_t* body = jpeg + at + 4;
    size_t bodySize = length - 2;
    if (marker == 0xE2 && bodySize > 14 && memcmp(body, TAG, sizeof TAG) == 0) {
      chunks[body[12]].assign(body + 14, body + bodySize);
    }
    at += 2 + length;
  }
  profile->clear();
  for (const auto& [sequence, chunk] : chunks) profile->insert(profile->end(), chunk.begin(), chunk.end());
  if (!complete) return JpegProfile::Cut;
  return profile->empty() ? JpegProfile::None : JpegProfile::Found;
}
