// JPEG loading through libjpeg's version 6b interface (API 62).
//
// libjpeg reports a fatal error by calling the error manager's error_exit,
// which must not return. Ours jumps back into JpegLoadLimited (setjmp/longjmp)
// with the result code to give: IMG_DECODE_ERROR for a coding process the
// library does not read at all (JERR_SOF_UNSUPPORTED), IMG_BAD_STREAM for any
// other error. There are two recovery points: one before the picture exists
// (nothing to release, the error code stands) and one after (the pixels are
// released, the result is IMG_DECODE_ERROR). Warnings keep the library's
// handling, so a stream that ends early is completed with an end-of-image
// marker and still gives a picture; they are counted, not printed.
//
// Everything that must survive a jump lives in one LoadState the library holds
// a pointer to, never in locals of the function that called setjmp, and no
// C++ object with a destructor is alive between the two.
#include "image/jpeg_load.h"

#include <atomic>
#include <csetjmp>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "image/image_alloc.h"

namespace {

struct LoadState {
  jpeg_error_mgr errors;  // first, so the library's err pointer is the state
  jmp_buf recovery;
  jpeg_decompress_struct cinfo;
  jpeg_progress_mgr progress;
  FILE* file;              // the stream, or null for bytes in memory:
  jpeg_source_mgr memory;  // their source
  const uint8_t* data;
  size_t size;
  bool reachedEnd;         // the library asked for bytes past `size`
  const std::atomic<int>* cancel;
  Bitmap* bitmap;
  int bottomUp;
  uint64_t maxDecodeBytes;
  uint16_t type;
  bool fromCmyk;     // rows come out as CMYK and are converted to BGR
  uint8_t* cmykRow;  // one library row for that conversion
};

LoadState* StateOf(j_common_ptr cinfo) { return reinterpret_cast<LoadState*>(cinfo->err); }

[[noreturn]] void JumpToRecovery(j_common_ptr cinfo) {
  LoadState* state = StateOf(cinfo);
  longjmp(state->recovery, state->errors.msg_code == JERR_SOF_UNSUPPORTED ? IMG_DECODE_ERROR : IMG_BAD_STREAM);
}

void DiscardMessage(j_common_ptr) {}

// The library calls this between units of work; multi-scan streams are read
// whole inside jpeg_start_decompress, so the scan limit trips before any row.
void RefuseEndlessScans(j_common_ptr cinfo) {
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (dinfo->input_scan_number > JPEG_MAX_SCANS) longjmp(StateOf(cinfo)->recovery, IMG_BAD_STREAM);
  const std::atomic<int>* cancel = StateOf(cinfo)->cancel;
  if (cancel && cancel->load(std::memory_order_relaxed)) longjmp(StateOf(cinfo)->recovery, IMG_DECODE_ERROR);
}

// Bytes in memory, as a file ending after them would give them: when they
// run out the library gets an end-of-image marker (and warns), as its stdio
// source does at the end of a file.
void MemoryStart(j_decompress_ptr) {}
boolean MemoryFill(j_decompress_ptr cinfo) {
  static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
  LoadState* state = StateOf(reinterpret_cast<j_common_ptr>(cinfo));
  state->reachedEnd = true;
  WARNMS(cinfo, JWRN_JPEG_EOF);
  cinfo->src->next_input_byte = kEnd;
  cinfo->src->bytes_in_buffer = 2;
  return TRUE;
}
void MemorySkip(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* src = cinfo->src;
  while (count > long(src->bytes_in_buffer)) {
    count -= long(src->bytes_in_buffer);
    src->fill_input_buffer(cinfo);
  }
  if (count > 0) {
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
  }
}
void MemoryTerm(j_decompress_ptr) {}

void UseMemorySource(LoadState* state) {
  jpeg_source_mgr& m = state->memory;
  m.init_source = MemoryStart;
  m.fill_input_buffer = MemoryFill;
  m.skip_input_data = MemorySkip;
  m.resync_to_restart = jpeg_resync_to_restart;
  m.term_source = MemoryTerm;
  m.next_input_byte = state->data;
  m.bytes_in_buffer = state->size;
  state->cinfo.src = &m;
}

// Picks the picture type for the library's default output colour space, asking
// for the library's own BGR order where it would give RGB (same bytes as
// swapping each pixel afterwards). False when there is no type for it.
bool ChooseOutput(LoadState* state) {
  jpeg_decompress_struct* cinfo = &state->cinfo;
  switch (cinfo->out_color_space) {
    case JCS_GRAYSCALE:
      state->type = BITMAP_GREY;
      return true;
    case JCS_RGB:
      cinfo->out_color_space = JCS_EXT_BGR;
      state->type = BITMAP_BGR;
      return true;
    case JCS_CMYK:  // CMYK streams, and YCCK ones the library turns into CMYK
      state->type = BITMAP_BGR;
      state->fromCmyk = true;
      return true;
    default:
      return false;
  }
}

// What the decode will hold at its peak, from the header alone.
uint64_t DecodeBytes(const LoadState* state) {
  const jpeg_decompress_struct* cinfo = &state->cinfo;
  uint64_t pixels = uint64_t{cinfo->image_width} * cinfo->image_height;
  uint64_t bytes = static_cast<uint64_t>(BitmapRowBytes(state->type, 4, cinfo->image_width)) * cinfo->image_height;
  bool multiScan = cinfo->progressive_mode || cinfo->comps_in_scan < cinfo->num_components;
  if (multiScan) bytes += 2 * pixels * static_cast<uint64_t>(cinfo->num_components);
  return bytes;
}

int OutputComponents(const LoadState* state) {
  if (state->fromCmyk) return 4;
  return state->type == BITMAP_GREY ? 1 : 3;
}

// Adobe applications, which write nearly every CMYK JPEG, store the channels
// inverted (0 = full ink) and mark the stream with their APP14 segment; the
// others store ink amounts. Either way each channel is the product of the
// colour's lightness and the black channel's.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    bgr[0] = static_cast<uint8_t>((y * k + 127) / 255);
    bgr[1] = static_cast<uint8_t>((m * k + 127) / 255);
    bgr[2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}

// The first scan line is the picture's top line; bottom-up pictures keep it in
// their last memory row. Row padding is cleared so equal pictures compare equal.
void ReadRows(LoadState* state) {
  Bitmap* bitmap = state->bitmap;
  jpeg_decompress_struct* cinfo = &state->cinfo;
  size_t used = static_cast<size_t>(bitmap->width) * bitmap->bytesPerPixel;
  for (int32_t i = 0; i < bitmap->height; ++i) {
    int32_t memoryRow = state->bottomUp ? bitmap->height - 1 - i : i;
    uint8_t* row = bitmap->pixels + static_cast<size_t>(memoryRow) * bitmap->bytesPerLine;
    if (state->cancel && i % 64 == 0 && state->cancel->load(std::memory_order_relaxed))
      longjmp(state->recovery, IMG_DECODE_ERROR);
    JSAMPROW target = state->fromCmyk ? state->cmykRow : row;
    jpeg_read_scanlines(cinfo, &target, 1);
    if (state->fromCmyk) CmykToBgr(state->cmykRow, row, bitmap->width, cinfo->saw_Adobe_marker);
    std::memset(row + used, 0, bitmap->bytesPerLine - used);
  }
}

// Header and decoder start-up, up to the allocated picture. Returns IMG_OK to
// go on decoding rows; any other code ends the load with nothing allocated.
uint16_t StartPicture(LoadState* state) {
  jpeg_decompress_struct* cinfo = &state->cinfo;
  jpeg_create_decompress(cinfo);
  state->progress.progress_monitor = RefuseEndlessScans;
  cinfo->progress = &state->progress;
  if (state->file)
    jpeg_stdio_src(cinfo, state->file);
  else
    UseMemorySource(state);
  jpeg_read_header(cinfo, TRUE);
  if (!ChooseOutput(state)) return IMG_BAD_STREAM;
  if (DecodeBytes(state) > state->maxDecodeBytes) return IMG_NO_MEMORY;
  jpeg_start_decompress(cinfo);
  // Never decode into a row that does not fit the library's output row.
  if (cinfo->output_components != OutputComponents(state)) return IMG_BAD_STREAM;
  Bitmap* bitmap = state->bitmap;
  if (!BitmapCreate(bitmap, state->type, 4, cinfo->output_width, cinfo->output_height)) return IMG_NO_MEMORY;
  if (state->bottomUp) bitmap->flags = BITMAP_BOTTOM_UP;
  if (state->fromCmyk) {
    state->cmykRow = static_cast<uint8_t*>(ImageAlloc(size_t{4} * cinfo->output_width));
    if (state->cmykRow == nullptr) {
      BitmapFree(bitmap);
      return IMG_NO_MEMORY;
    }
  }
  return IMG_OK;
}

void ReleaseRows(LoadState* state) {
  ImageRelease(state->cmykRow);
  state->cmykRow = nullptr;
}

uint16_t Load(LoadState& state, long* warnings) {
  state.cinfo.err = jpeg_std_error(&state.errors);
  state.errors.error_exit = JumpToRecovery;
  state.errors.output_message = DiscardMessage;

  if (warnings != nullptr) *warnings = 0;
  // First recovery point: the picture does not exist yet.
  if (int code = setjmp(state.recovery)) {
    jpeg_destroy_decompress(&state.cinfo);
    return static_cast<uint16_t>(code);
  }
  if (uint16_t code = StartPicture(&state)) {
    jpeg_destroy_decompress(&state.cinfo);
    return code;
  }

  // Second recovery point: the picture exists and is given up.
  if (setjmp(state.recovery)) {
    BitmapFree(state.bitmap);
    ReleaseRows(&state);
    jpeg_destroy_decompress(&state.cinfo);
    return IMG_DECODE_ERROR;
  }
  ReadRows(&state);
  jpeg_finish_decompress(&state.cinfo);
  if (warnings != nullptr) *warnings = state.errors.num_warnings;
  jpeg_destroy_decompress(&state.cinfo);
  ReleaseRows(&state);
  return IMG_OK;
}

}  // namespace

uint16_t JpegLoadCounted(FILE* file, Bitmap* bitmap, int bottomUp, uint64_t maxDecodeBytes, long* warnings) {
  LoadState state;
  std::memset(&state, 0, sizeof state);
  state.file = file;
  state.bitmap = bitmap;
  state.bottomUp = bottomUp;
  state.maxDecodeBytes = maxDecodeBytes;
  return Load(state, warnings);
}

uint16_t JpegLoadLimited(FILE* file, Bitmap* bitmap, int bottomUp, uint64_t maxDecodeBytes) {
  return JpegLoadCounted(file, bitmap, bottomUp, maxDecodeBytes, nullptr);
}

uint16_t JpegLoad(FILE* file, Bitmap* bitmap, int bottomUp) {
  return JpegLoadLimited(file, bitmap, bottomUp, JPEG_MAX_DECODE_BYTES);
}

uint16_t JpegLoadBytes(const uint8_t* data, size_t size, Bitmap* bitmap, int bottomUp, const std::atomic<int>* cancel,
                       int* reachedEnd) {
  LoadState state;
  std::memset(&state, 0, sizeof state);
  state.data = data;
  state.size = size;
  state.cancel = cancel;
  state.bitmap = bitmap;
  state.bottomUp = bottomUp;
  state.maxDecodeBytes = JPEG_MAX_DECODE_BYTES;
  const uint16_t result = Load(state, nullptr);
  if (reachedEnd) *reachedEnd = state.reachedEnd ? 1 : 0;
  return result;
}
