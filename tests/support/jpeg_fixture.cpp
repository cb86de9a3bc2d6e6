// Encoding test pictures with libjpeg into memory (jpeg_mem_dest). Failures of
// the compressor are faults of the test itself, so they end the program with
// the library's message.
#include "tests/support/jpeg_fixture.h"

#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

// DC of all components first, then one scan for each AC coefficient of each
// component: a legal but extreme script with 1 + 63 x components scans.
void UseOneScanPerBand(jpeg_compress_struct* cinfo, std::vector<jpeg_scan_info>& scans) {
  int components = cinfo->num_components;
  jpeg_scan_info dc{};
  // The braces leave Ss, Se, Ah and Al at zero, which is what makes this scan carry only the DC
  // coefficients, at full precision.
  dc.comps_in_scan = components;
  for (int c = 0; c < components; ++c) dc.component_index[c] = c;
  scans.push_back(dc);
  for (int band = 1; band < 64; ++band) {
    for (int c = 0; c < components; ++c) {
      jpeg_scan_info ac{};
      // A progressive AC scan may hold only one component, so the bands cannot be interleaved as
      // the DC scan is.
      ac.comps_in_scan = 1;
      ac.component_index[0] = c;
      ac.Ss = band;
      ac.Se = band;
      scans.push_back(ac);
    }
  }
  // libjpeg keeps this pointer rather than a copy, so the caller owns the vector and must keep it
  // alive and unchanged until compression has finished.
  cinfo->scan_info = scans.data();
  cinfo->num_scans = static_cast<int>(scans.size());
}

void SetColourSpace(jpeg_compress_struct* cinfo, int components, const JpegEncodeOptions& options) {
  // Indexed by the component count, which must lie between 0 and 4; a count of 2 gives
  // JCS_UNKNOWN, stored without conversion.
  static const J_COLOR_SPACE input[] = {JCS_UNKNOWN, JCS_GRAYSCALE, JCS_UNKNOWN, JCS_RGB, JCS_CMYK};
  cinfo->input_components = components;
  cinfo->in_color_space = input[components];
  // Needs in_color_space already set, and resets the other parameters, so each override has to
  // follow it. The sampling loop comes last because jpeg_set_colorspace sets the factors again.
  jpeg_set_defaults(cinfo);
  if (components == 3 && options.storeRgb) jpeg_set_colorspace(cinfo, JCS_RGB);
  if (components == 4 && options.storeYcck) jpeg_set_colorspace(cinfo, JCS_YCCK);
  if (options.fullChroma) {
    for (int c = 0; c < cinfo->num_components; ++c) {
      cinfo->comp_info[c].h_samp_factor = 1;
      cinfo->comp_info[c].v_samp_factor = 1;
    }
  }
}

}  // namespace

// Rows are read top down and tightly packed, width x components bytes each with no padding.
std::vector<uint8_t> EncodeJpeg(const uint8_t* pixels, int width, int height, int components,
                                const JpegEncodeOptions& options) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  SetColourSpace(&cinfo, components, options);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  std::vector<jpeg_scan_info> scans;
  if (options.progressive) jpeg_simple_progression(&cinfo);
  // Comes after the simple progression so that its script replaces that one; the script alone also
  // makes the file progressive.
  if (options.oneScanPerBand) UseOneScanPerBand(&cinfo, scans);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(pixels) + static_cast<size_t>(cinfo.next_scanline) * width * components;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Buffer and size are final only after jpeg_finish_compress. The memory destination leaves the
  // buffer to its caller, hence the copy and the free.
  std::vector<uint8_t> stream(buffer, buffer + size);
  std::free(buffer);
  return stream;
}

// The length of `colour` is the component count: three bytes give an RGB picture, one a grey one.
std::vector<uint8_t> EncodeUniformJpeg(int width, int height, std::vector<uint8_t> colour,
                                       const JpegEncodeOptions& options) {
  std::vector<uint8_t> pixels;
  pixels.reserve(static_cast<size_t>(width) * height * colour.size());
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
  return EncodeJpeg(pixels.data(), width, height, static_cast<int>(colour.size()), options);
}

// The caller closes the stream, which also deletes the temporary file.
FILE* OpenJpegStream(const std::vector<uint8_t>& bytes) {
  FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

// Gives the offset of the 0xFF byte of the first match, or -1: in FF D8 FF DA, code DA is found at
// 2. Segments are not parsed, so a matching pair inside a segment's data counts too.
long FindJpegMarker(const std::vector<uint8_t>& bytes, uint8_t code) {
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == code) return static_cast<long>(i);
  return -1;
}

bool WriteJpegFile(const char* path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write, and a failed final
  // flush also gives false.
  return std::fclose(file) == 0 && written;
}
