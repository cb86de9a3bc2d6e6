/*
 * Decodes each picture whose record could be read, from the show's own file, and names on standard
 * error the ones that fail to decode or decode with warnings. It depends on the offsets resolved
 * when the show was opened, and it moves the position of the file it shares with the opened show.
 */
#include "show_check.h"

#include <cstdio>

#include "ansi_text.h"
#include "image/bitmap.h"
#include "image/jpeg_load.h"

// A warning of the loader (data made up or skipped) counts.
int CheckShowPictures(const std::string& path, const OpenShow& open) {
  int bad = 0;
  int bottomUp = (open.show.flags & SHOW_FRAME_MODE) ? 1 : 0;
  for (size_t i = 0; i < open.entries.size(); ++i) {
    const EntryInfo& e = open.entries[i];
    // Damaged records are left out because ShowInfo adds the count from ReportDamagedEntries to
    // this one.
    if (e.result != PAYLOAD_OK) continue;
    const char* reason = nullptr;
    if (fseeko(open.show.file, e.jpegOffset, SEEK_SET) != 0) {
      reason = "cannot be read";
    } else {
      Bitmap bitmap{};
      long warnings = 0;
      uint16_t code = JpegLoadCounted(open.show.file, &bitmap, bottomUp, JPEG_MAX_DECODE_BYTES, &warnings);
      BitmapFree(&bitmap);
      if (code == IMG_NO_MEMORY) reason = "needs more memory to decode than the player allows";
      else if (code != IMG_OK) reason = "the player cannot decode it";
      else if (warnings > 0) reason = "the JPEG data is damaged or cut short";
    }
    if (reason == nullptr) continue;
    fprintf(stderr, "vorlix-pack: %s: entry %zu (%s): would not show: %s\n", path.c_str(), i + 1,
            Printable(Utf8(open.show.entries[i].name)).c_str(), reason);
    ++bad;
  }
  return bad;
}

