// Music extraction. The temporary folder is shared with other users, so the
// target name is never opened for writing: the bytes go into a new file made
// beside it (CREATE_NEW never opens an existing file, nor follows a link),
// and only a file that holds every byte and closed cleanly is renamed over
// the target; the rename replaces a link at the target itself rather than
// what it points to. On every way out short of that the new file is deleted
// again, so failed runs leave nothing behind. The file gets the permissions
// the system gives any new file of the user's.
#include "music_extract.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char SAFE_STEM[] = "vorlix-music";
constexpr size_t MAX_EXTENSION = 16;
// Names of the new file tried before giving up; each is taken only when no
// file of that name exists.
constexpr int STAGING_TRIES = 64;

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

// out = a + b when that fits in SHOW_PATH_SIZE with its NUL.
bool Join(char* out, const char* a, const char* b) {
  size_t la = strlen(a), lb = strlen(b);
  if (la + lb >= SHOW_PATH_SIZE) return false;
  memcpy(out, a, la);
  memcpy(out + la, b, lb + 1);
  return true;
}

// A new, empty file in `folder` under a name no file had; its path goes to
// `staging`. INVALID_HANDLE_VALUE when none can be made.
HANDLE CreateStaging(const char* folder, char* staging) {
  // Differs between processes and between runs; a name that is taken
  // (by an earlier run, or by someone guessing) only moves on to the next.
  uint32_t value = GetTickCount() * 2654435761u ^ GetCurrentProcessId() * 40503u;
  for (int attempt = 0; attempt < STAGING_TRIES; ++attempt, value = value * 1664525u + 1013904223u) {
    char name[32];
    snprintf(name, sizeof name, ".vorlix-%08lx.tmp", static_cast<unsigned long>(value));
    if (!Join(staging, folder, name)) return INVALID_HANDLE_VALUE;
    HANDLE file = CreateFileA(staging, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (GetLastError() != ERROR_FILE_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, const uint8_t* bytes, uint32_t size) {
  uint32_t done = 0;
  while (done < size) {
    DWORD written = 0;
    if (!WriteFile(file, bytes + done, size - done, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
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
  char target[SHOW_PATH_SIZE], staging[SHOW_PATH_SIZE];
  if (!Join(target, folder, name)) return;
  HANDLE file = CreateStaging(folder, staging);
  if (file == INVALID_HANDLE_VALUE) return;
  const bool whole = WriteAll(file, bytes, size);
  const bool closed = CloseHandle(file) != FALSE;
  if (!whole || !closed || !MoveFileExA(staging, target, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(staging);
    return;
  }
  memcpy(path, target, SHOW_PATH_SIZE);
}

void MusicExtractSink(SlideShow* show, const char* name, const uint8_t* bytes, uint32_t size, void*) {
  MusicExtract(show, name, bytes, size);
}
