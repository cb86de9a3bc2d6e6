/*
 * Tells a program's platform from a few header bytes. PlayerKindOf notes the file position, has
 * KindAtStart match the ELF or PE signature and machine number, and then restores the position.
 * PlayerKindName words a kind for printing, while OwnPlayerKind answers from the architecture the
 * tool was compiled for and reads no file.
 */
#include "player_kind.h"

#include <cstdint>
#include <sys/types.h>

namespace {

// ELF e_machine and PE machine values of the machines players are built for.
constexpr uint16_t kElfX8664 = 62, kElfAarch64 = 183;
constexpr uint16_t kPeAmd64 = 0x8664;

bool ReadAt(FILE* file, off_t offset, uint8_t* out, size_t size) {
  return fseeko(file, offset, SEEK_SET) == 0 && fread(out, 1, size, file) == size;
}

// Put together byte by byte, so the host's byte order and alignment do not matter: 3E 00 gives 62,
// kElfX8664.
uint16_t Little16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Little32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

PlayerKind KindAtStart(FILE* file) {
  uint8_t head[64];
  // A file under 64 bytes is Unknown; with all 64 read, the fields at 18 and 0x3C lie inside head.
  if (!ReadAt(file, 0, head, sizeof head)) return PlayerKind::Unknown;
  if (head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
    if (head[5] != 1) return PlayerKind::LinuxOther;  // big-endian: no player of ours
    const uint16_t machine = Little16(head + 18);
    if (machine == kElfX8664) return PlayerKind::LinuxX8664;
    if (machine == kElfAarch64) return PlayerKind::LinuxArm64;
    return PlayerKind::LinuxOther;
  }
  if (head[0] == 'M' && head[1] == 'Z') {
    uint8_t pe[6];
    // The four bytes at 0x3C hold the PE header's offset: 80 00 00 00 means 128. An offset past
    // the end fails the read, giving Unknown.
    if (!ReadAt(file, off_t(Little32(head + 0x3C)), pe, sizeof pe) || pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 ||
        pe[3] != 0)
      return PlayerKind::Unknown;
    return Little16(pe + 4) == kPeAmd64 ? PlayerKind::WindowsX8664 : PlayerKind::WindowsOther;
  }
  return PlayerKind::Unknown;
}

}  // namespace

PlayerKind PlayerKindOf(FILE* file) {
  const off_t at = ftello(file);
  const PlayerKind kind = KindAtStart(file);
  // ftello gives -1 on a stream that cannot seek, which leaves no position to return to.
  if (at >= 0) fseeko(file, at, SEEK_SET);
  return kind;
}

const char* PlayerKindName(PlayerKind kind) {
  switch (kind) {
    case PlayerKind::LinuxX8664: return "Linux x86-64";
    case PlayerKind::LinuxArm64: return "Linux ARM64";
    case PlayerKind::LinuxOther: return "Linux (another machine)";
    case PlayerKind::WindowsX8664: return "Windows x86-64";
    case PlayerKind::WindowsOther: return "Windows (another machine)";
    case PlayerKind::WebPage: return "web page (WebAssembly)";
    case PlayerKind::Unknown: break;
  }
  return "unknown";
}

PlayerKind OwnPlayerKind() {
#if defined(__x86_64__)
  return PlayerKind::LinuxX8664;
#elif defined(__aarch64__)
  return PlayerKind::LinuxArm64;
#else
  return PlayerKind::LinuxOther;
#endif
}
