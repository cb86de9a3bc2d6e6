// The transfer codes are ITU-T H.273's. A picture's transfer is taken as
// the curve from its samples to linear light: sRGB's own for sRGB and for
// codes that say nothing, the inverse of the camera curve for the BT.709
// family (as colour-managed viewers take it), a plain power for the
// gamma codes. lcms2 builds the profile from the white point and primaries
// libheif gives for the primaries code (adapted to D50 as ICC wants).
#include "nclx_profile.h"

#include <lcms2.h>
#include <libheif/heif.h>

namespace {

// lcms2's parametric curve of type 4: Y = (aX + b)^g for X >= d, else cX.
cmsToneCurve* Curve(double g, double a, double b, double c, double d) {
  const cmsFloat64Number parameters[] = {g, a, b, c, d};
  return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

cmsToneCurve* TransferCurve(heif_transfer_characteristics transfer) {
  switch (transfer) {
    case heif_transfer_characteristic_ITU_R_BT_709_5:
    case heif_transfer_characteristic_ITU_R_BT_601_6:
    case heif_transfer_characteristic_SMPTE_240M:
    case heif_transfer_characteristic_IEC_61966_2_4:
    case heif_transfer_characteristic_ITU_R_BT_1361:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_10bit:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_12bit:
      return Curve(1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081);
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M: return cmsBuildGamma(nullptr, 2.2);
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G: return cmsBuildGamma(nullptr, 2.8);
    case heif_transfer_characteristic_linear: return cmsBuildGamma(nullptr, 1.0);
    default: return Curve(2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045);
  }
}

bool Hdr(heif_transfer_characteristics transfer) {
  return transfer == heif_transfer_characteristic_ITU_R_BT_2100_0_PQ ||
         transfer == heif_transfer_characteristic_ITU_R_BT_2100_0_HLG;
}

bool Chromaticity(float x, float y) { return x > 0 && y > 0 && x < 1 && y < 1; }

bool BuildProfile(const heif_color_profile_nclx& nclx, std::vector<uint8_t>* icc) {
  if (!Chromaticity(nclx.color_primary_white_x, nclx.color_primary_white_y) ||
      !Chromaticity(nclx.color_primary_red_x, nclx.color_primary_red_y) ||
      !Chromaticity(nclx.color_primary_green_x, nclx.color_primary_green_y) ||
      !Chromaticity(nclx.color_primary_blue_x, nclx.color_primary_blue_y)) {
    return false;
  }
  const cmsCIExyY white{nclx.color_primary_white_x, nclx.color_primary_white_y, 1.0};
  const cmsCIExyYTRIPLE primaries{{nclx.color_primary_red_x, nclx.color_primary_red_y, 1.0},
                                  {nclx.color_primary_green_x, nclx.color_primary_green_y, 1.0},
                                  {nclx.color_primary_blue_x, nclx.color_primary_blue_y, 1.0}};
  cmsToneCurve* curve = TransferCurve(nclx.transfer_characteristics);
  if (curve == nullptr) return false;
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  if (profile == nullptr) return false;
  cmsUInt32Number size = 0;
  bool ok = cmsSaveProfileToMem(profile, nullptr, &size) && size > 0;
  if (ok) {
    icc->resize(size);
    ok = cmsSaveProfileToMem(profile, icc->data(), &size);
  }
  cmsCloseProfile(profile);
  return ok;
}

}  // namespace

NclxVerdict NclxIccProfile(const uint8_t* bytes, size_t size, std::vector<uint8_t>* icc) {
  icc->clear();
  const int head = static_cast<int>(size < (1u << 20) ? size : (1u << 20));
  if (size < 12 || heif_check_filetype(bytes, head) != heif_filetype_yes_supported) return NclxVerdict::None;
  heif_context* context = heif_context_alloc();
  heif_image_handle* handle = nullptr;
  heif_color_profile_nclx* nclx = nullptr;
  NclxVerdict verdict = NclxVerdict::None;
  if (context != nullptr && heif_context_read_from_memory_without_copy(context, bytes, size, nullptr).code == 0 &&
      heif_context_get_primary_image_handle(context, &handle).code == 0 &&
      heif_image_handle_get_color_profile_type(handle) == heif_color_profile_type_nclx &&
      heif_image_handle_get_nclx_color_profile(handle, &nclx).code == 0 && nclx != nullptr) {
    if (Hdr(nclx->transfer_characteristics)) verdict = NclxVerdict::Hdr;
    else if (BuildProfile(*nclx, icc)) verdict = NclxVerdict::Profile;
  }
  if (nclx != nullptr) heif_nclx_color_profile_free(nclx);
  if (handle != nullptr) heif_image_handle_release(handle);
  if (context != nullptr) heif_context_free(context);
  return verdict;
}
