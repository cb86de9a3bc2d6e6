// EXIF orientation n means the stored picture must be turned by the n-th of
// these to stand upright; libjpeg-turbo's transforms do exactly that on the
// coefficients. TJXOPT_PERFECT makes the library refuse rather than drop the
// partial blocks at the right or bottom edge that some turns would move.
#include "jpeg_orient.h"

#include <cstring>
#include <turbojpeg.h>

#include "image/jpeg_load.h"
#include "picture_meta.h"

namespace {

int TransformFor(int orientation) {
  switch (orientation) {
    case 2: return TJXOP_HFLIP;
    case 3: return TJXOP_ROT180;
    case 4: return TJXOP_VFLIP;
    case 5: return TJXOP_TRANSPOSE;
    case 6: return TJXOP_ROT90;
    case 7: return TJXOP_TRANSVERSE;
    case 8: return TJXOP_ROT270;
    default: return TJXOP_NONE;
  }
}

bool Lossless(const std::vector<uint8_t>& jpeg, int orientation, std::vector<uint8_t>* upright) {
  tjhandle handle = tjInitTransform();
  if (handle == nullptr) return false;
  tjtransform transform;
  memset(&transform, 0, sizeof transform);
  transform.op = TransformFor(orientation);
  transform.options = TJXOPT_PERFECT;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  bool ok = tjTransform(handle, jpeg.data(), jpeg.size(), 1, &out, &size, &transform, 0) == 0;
  if (ok) upright->assign(out, out + size);
  tjFree(out);
  tjDestroy(handle);
  return ok;
}

// Where the source pixel for upright position (x, y) lies in the stored picture.
void SourceOf(int orientation, int x, int y, int width, int height, int* sx, int* sy) {
  switch (orientation) {
    case 2: *sx = width - 1 - x, *sy = y; break;
    case 3: *sx = width - 1 - x, *sy = height - 1 - y; break;
    case 4: *sx = x, *sy = height - 1 - y; break;
    case 5: *sx = y, *sy = x; break;
    case 6: *sx = y, *sy = height - 1 - x; break;
    case 7: *sx = width - 1 - y, *sy = height - 1 - x; break;
    case 8: *sx = width - 1 - y, *sy = x; break;
    default: *sx = x, *sy = y; break;
  }
}

bool Reencode(const std::vector<uint8_t>& jpeg, int orientation, int quality, std::vector<uint8_t>* upright,
              std::string* error) {
  tjhandle decoder = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (decoder == nullptr ||
      tjDecompressHeader3(decoder, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace) != 0) {
    *error = decoder ? tjGetErrorStr2(decoder) : "cannot start the JPEG decoder";
    if (decoder) tjDestroy(decoder);
    return false;
  }
  int format = colourspace == TJCS_GRAY ? TJPF_GRAY : colourspace == TJCS_CMYK || colourspace == TJCS_YCCK ? TJPF_CMYK
                                                                                                            : TJPF_RGB;
  int bytes = tjPixelSize[format];
  // The header call succeeds on a stream of tables alone, with no size; and
  // the picture and its turned copy are held at once.
  if (width <= 0 || height <= 0 ||
      uint64_t{2} * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * bytes > JPEG_MAX_DECODE_BYTES) {
    *error = width <= 0 || height <= 0 ? "the stream has no picture size" : "too large to turn in memory";
    tjDestroy(decoder);
    return false;
  }
  std::vector<uint8_t> stored(static_cast<size_t>(width) * height * bytes);
  bool ok = tjDecompress2(decoder, jpeg.data(), jpeg.size(), stored.data(), width, 0, height, format, 0) == 0;
  if (!ok) *error = tjGetErrorStr2(decoder);
  tjDestroy(decoder);
  if (!ok) return false;
  bool swap = orientation >= 5;
  int outWidth = swap ? height : width, outHeight = swap ? width : height;
  std::vector<uint8_t> turned(stored.size());
  for (int y = 0; y < outHeight; ++y) {
    for (int x = 0; x < outWidth; ++x) {
      int sx, sy;
      SourceOf(orientation, x, y, width, height, &sx, &sy);
      memcpy(&turned[(static_cast<size_t>(y) * outWidth + x) * bytes],
             &stored[(static_cast<size_t>(sy) * width + sx) * bytes], bytes);
    }
  }
  // A turn by a quarter swaps the subsampling's directions.
  if (swap && subsampling == TJSAMP_422) subsampling = TJSAMP_440;
  else if (swap && subsampling == TJSAMP_440) subsampling = TJSAMP_422;
  if (format == TJPF_GRAY) subsampling = TJSAMP_GRAY;
  tjhandle encoder = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  ok = encoder != nullptr && tjCompress2(encoder, turned.data(), outWidth, 0, outHeight, format, &out, &size,
                                         subsampling, quality, TJFLAG_ACCURATEDCT) == 0;
  if (!ok) *error = encoder ? tjGetErrorStr2(encoder) : "cannot start the JPEG encoder";
  // The new stream keeps the source's EXIF block, which says upright from now on.
  Segment exif = FindExifSegment(jpeg.data(), jpeg.size());
  if (ok) {
    upright->assign(out, out + 2);
    upright->insert(upright->end(), jpeg.begin() + exif.offset, jpeg.begin() + exif.offset + exif.size);
    upright->insert(upright->end(), out + 2, out + size);
  }
  tjFree(out);
  if (encoder) tjDestroy(encoder);
  return ok;
}

}  // namespace

bool JpegOrient(const std::vector<uint8_t>& jpeg, int orientation, int quality, bool allowLossless,
                std::vector<uint8_t>* upright, OrientMethod* method, std::string* error) {
  if (allowLossless && Lossless(jpeg, orientation, upright)) {
    *method = OrientMethod::Lossless;
  } else {
    if (!Reencode(jpeg, orientation, quality, upright, error)) return false;
    *method = OrientMethod::Reencoded;
  }
  JpegSetUpright(upright->data(), upright->size());
  return true;
}
