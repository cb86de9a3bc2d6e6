// Markers are FF, any number of FF fill bytes, a code, then (for all but the
// standalone ones) a 16-bit big-endian length that counts itself. The frame
// headers are SOF0 to SOF15 except DHT (C4), JPG (C8) and DAC (CC); the
// progressive ones are C2, C6, CA and CE.
#include "jpeg_frame.h"

namespace {

int ReadU16(FILE* file) {
  int high = getc(file), low = getc(file);
  return high == EOF || low == EOF ? -1 : high << 8 | low;
}

}  // namespace

bool JpegReadFrame(FILE* file, int64_t end, JpegFrame* frame) {
  if (ReadU16(file) != 0xFFD8) return false;
  while (ftello(file) + 4 <= end) {
    if (getc(file) != 0xFF) return false;
    int kind;
    while ((kind = getc(file)) == 0xFF) {}
    if (kind == EOF || kind == 0xD9 || kind == 0xDA) return false;
    int length = ReadU16(file);
    if (length < 2) return false;
    bool isFrame = kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
    if (isFrame) {
      getc(file);  // sample precision
      frame->height = ReadU16(file);
      frame->width = ReadU16(file);
      frame->components = getc(file);
      frame->progressive = kind == 0xC2 || kind == 0xC6 || kind == 0xCA || kind == 0xCE;
      return frame->height >= 0 && frame->width >= 0 && frame->components != EOF;
    }
    if (fseeko(file, length - 2, SEEK_CUR) != 0) return false;
  }
  return false;
}
