/*
 * Turns the per-picture results held in the Packer into totals, then into one line of text.
 * CountAndWarn has to run before PrintSummary, which only reads the counts; the skipped count is
 * the exception, as Packer::Refuse raises it. The show's size comes from the file on disk, so the
 * output must be in place by then.
 */
#include "pack_summary.h"

#include <sys/stat.h>

namespace {

// 256 MiB; a picture needing exactly this much gets no warning.
constexpr uint64_t LARGE_DECODE_BYTES = uint64_t{256} << 20;

std::string Megabytes(uint64_t bytes) {
  char text[32];
  // Decimal units, unlike the warning's shift by 20: 2400 bytes give "2 KB", 1500000 give "1.5
  // MB".
  if (bytes < 1000000) snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1e3);
  else snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

}  // namespace

// Adds onto the existing counts, so a second call would double them.
void CountAndWarn(Packer* p) {
  for (const Picture& picture : p->pictures) {
    const PreparedPicture& prepared = picture.prepared;
    p->counts.rotated += prepared.rotated;
    p->counts.converted += prepared.converted;
    p->counts.reduced += prepared.reduced;
    p->counts.colourConverted += prepared.colourConverted;
    p->counts.sourceBytes += prepared.fileSize;
    if (prepared.decodeBytes > LARGE_DECODE_BYTES) {
      p->Warn(picture.path + ": needs " + std::to_string(prepared.decodeBytes >> 20) +
              " MB to decode each time it is shown; --max-size (e.g. --max-size 3840x2160) reduces it");
    }
  }
}

void PrintSummary(const Packer& p) {
  if (p.options.quiet) return;
  const Counts& c = p.counts;
  struct stat info;
  // If stat fails the size is 0 and the line says "0 KB".
  uint64_t showSize = stat(p.options.output.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
  uint64_t packed = 0;
  for (const Picture& picture : p.pictures) packed += picture.prepared.packedSize;
  std::string line = "vorlix-pack: " + p.options.output + ": " + std::to_string(p.pictures.size()) +
                     (p.pictures.size() == 1 ? " picture" : " pictures") + " packed (" +
                     std::to_string(c.rotated) + " rotated, " + std::to_string(c.converted) + " converted, " +
                     std::to_string(c.reduced) + " reduced, " + std::to_string(c.skipped) + " skipped" +
                     (c.colourConverted > 0 ? ", " + std::to_string(c.colourConverted) + " colour-converted to sRGB"
                                            : std::string()) +
                     "), " + Megabytes(showSize);
  // The second test also keeps the divisor above zero and the percentage from going negative.
  // Division rounds the packed share down: 2500000 of 10000000 bytes gives 75% smaller, 999 of
  // 1000 gives 1%.
  if (c.reduced > 0 && packed < c.sourceBytes) {
    line += "; the pictures shrank from " + Megabytes(c.sourceBytes) + " to " + Megabytes(packed) + " (" +
            std::to_string(100 - packed * 100 / c.sourceBytes) + "% smaller)";
  }
  if (!p.transcodedFrom.empty()) line += "; the music (" + p.transcodedFrom + ") was made into MP3 for Windows";
  if (!p.joinedInto.empty()) {
    char length[32];
    snprintf(length, sizeof length, "%.3f", p.joinedSeconds);
    line += "; the " + std::to_string(p.options.music.size()) + " pieces of music were joined into one " +
            p.joinedInto + " file of " + length + " s";
  }
  fprintf(stderr, "%s\n", line.c_str());
}
