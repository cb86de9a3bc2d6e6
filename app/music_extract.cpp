// Music extraction. The temporary folder is shared with other users, so the
// target name is never opened for writing: the bytes go into a file made with
// O_EXCL (mkstemps) in the same folder, which is then renamed into place;
// rename replaces a symbolic link itself rather than what it points to.
#include "music_extract.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char SAFE_STEM[] = "vorlix-music";
constexpr size_t MAX_EXTENSION = 16;

bool HasControl(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p < 0x20 || *p == 0x7F) return true;
  }
  return false;
}

// The extension from the last dot, kept only when it is short and plain.
const char* SafeExtension(const char* base) {
  const char* dot = strrchr(base, '.');
  if (dot == nullptr || dot == base || dot[1] == '\0' || strlen(dot) > MAX_EXTENSION) return "";
  for (const char* p = dot + 1; *p != 0; ++p) {
    bool plain = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
    if (!plain) return "";
  }
  return dot;
}

// out = a + b + c when that fits in SHOW_PATH_SIZE with its NUL.
bool Join(char* out, const char* a, const char* b, const char* c) {
  size_t la = strlen(a), lb = strlen(b), lc = strlen(c);
  if (la + lb + lc >= SHOW_PATH_SIZE) return false;
  memcpy(out, a, la);
  memcpy(out + la, b, lb);
  memcpy(out + la + lb, c, lc + 1);
  return true;
}

void WriteAll(int fd, const uint8_t* bytes, uint32_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, bytes + done, size - done);
    if (n <= 0) return;  // what cannot be written is dropped, as with a full disk
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void MusicSafeName(const char* storedName, char* out) {
  const char* base = storedName;
  for (const char* p = storedName; *p != 0; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  }
  bool unsafe = *base == 0 || strcmp(base, ".") == 0 || strcmp(base, "..") == 0 || HasControl(base);
  if (unsafe) {
    snprintf(out, SHOW_MUSIC_NAME_SIZE, "%s%s", SAFE_STEM, SafeExtension(base));
  } else {
    snprintf(out, SHOW_MUSIC_NAME_SIZE, "%s", base);
  }
}

void MusicExtract(SlideShow* show, const char* storedName, const uint8_t* bytes, uint32_t size) {
  char* path = show->musicPath;
  path[0] = '\0';
  char folder[SHOW_PATH_SIZE];
  DWORD length = GetTempPathA(SHOW_PATH_SIZE, folder);
  if (length == 0 || length >= SHOW_PATH_SIZE) return;
  char name[SHOW_MUSIC_NAME_SIZE];
  MusicSafeName(storedName, name);
  char target[SHOW_PATH_SIZE], temporary[SHOW_PATH_SIZE];
  const char* extension = SafeExtension(name);
  if (!Join(target, folder, name, "") || !Join(temporary, folder, ".vorlix-XXXXXX", extension)) return;
  int fd = mkstemps(temporary, static_cast<int>(strlen(extension)));
  if (fd < 0) return;
  WriteAll(fd, bytes, size);
  fchmod(fd, 0644);
  close(fd);
  memcpy(path, rename(temporary, target) == 0 ? target : temporary, SHOW_PATH_SIZE);
}

void MusicExtractSink(SlideShow* show, const char* name, const uint8_t* bytes, uint32_t size, void*) {
  MusicExtract(show, name, bytes, size);
}
