// Music extraction with the Windows file services, for the Windows build while
// the shared extraction still writes through POSIX calls. The bytes go into a
// file created new (CREATE_NEW never opens an existing name, so no link or
// junction planted at the target is written through) and the finished file
// is moved over the target.
#include "music_extract.h"

#include <cstdio>
#include <cstring>

#include "windows.h"

namespace {

constexpr char SAFE_STEM[] = "vorlix-music";
// The limit counts the dot, so at most 15 characters may follow it.
constexpr size_t MAX_EXTENSION = 16;

// Bytes are compared unsigned, so those from 0x80 up, as in accented names, do not pass for
// negative values below 0x20.
bool HasControl(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p < 0x20 || *p == 0x7F) return true;
  }
  return false;
}

// Returns a pointer into base, or "" if the last dot starts the name, ends it or is followed by
// anything but ASCII letters and digits: "a.tar.gz" gives ".gz", ".mp3" gives "".
const char* SafeExtension(const char* base) {
  const char* dot = strrchr(base, '.');
  if (dot == nullptr || dot == base || dot[1] == '\0' || strlen(dot) > MAX_EXTENSION) return "";
  for (const char* p = dot + 1; *p != 0; ++p) {
    bool plain = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
    if (!plain) return "";
  }
  return dot;
}

bool WriteAll(HANDLE file, const uint8_t* bytes, uint32_t size) {
  uint32_t done = 0;
  while (done < size) {
    DWORD written = 0;
    // A write of zero bytes counts as failure, or the loop would never end.
    if (!WriteFile(file, bytes + done, size - done, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace

void MusicSafeName(const char* storedName, char* out) {
  const char* base = storedName;
  for (const char* p = storedName; *p != 0; ++p) {
    // The colon cuts a drive prefix too: "C:song.ogg" becomes "song.ogg".
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  }
  bool unsafe = *base == 0 || strcmp(base, ".") == 0 || strcmp(base, "..") == 0 || HasControl(base);
  if (unsafe) {
    snprintf(out, SHOW_MUSIC_NAME_SIZE, "%s%s", SAFE_STEM, SafeExtension(base));
  } else {
    snprintf(out, SHOW_MUSIC_NAME_SIZE, "%s", base);
  }
}

// An empty musicPath is the only sign of failure, so it is cleared first and filled only once all
// bytes are written.
void MusicExtract(SlideShow* show, const char* storedName, const uint8_t* bytes, uint32_t size) {
  char* path = show->musicPath;
  path[0] = '\0';
  char folder[SHOW_PATH_SIZE];
  DWORD length = GetTempPathA(SHOW_PATH_SIZE, folder);
  // For a buffer too small, GetTempPathA returns the size needed; on success the folder ends in a
  // backslash, so names are appended directly.
  if (length == 0 || length >= SHOW_PATH_SIZE) return;
  char name[SHOW_MUSIC_NAME_SIZE];
  MusicSafeName(storedName, name);
  char target[SHOW_PATH_SIZE], temporary[SHOW_PATH_SIZE];
  int targetLength = snprintf(target, sizeof target, "%s%s", folder, name);
  if (targetLength < 0 || targetLength >= int(sizeof target)) return;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    int n = snprintf(temporary, sizeof temporary, "%s.vorlix-%08lx-%02u%s", folder, GetCurrentProcessId(),
                     attempt, SafeExtension(name));
    if (n < 0 || n >= int(sizeof temporary)) return;
    file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a name already taken is worth another attempt; other errors would repeat.
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return;
  }
  if (file == INVALID_HANDLE_VALUE) return;
  bool written = WriteAll(file, bytes, size);
  // The handle shares nothing, so it must be closed before the file can be deleted or moved.
  CloseHandle(file);
  if (!written) {
    DeleteFileA(temporary);
    return;
  }
  bool moved = MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING) != 0;
  // If the move fails, the complete temporary file is used instead; its name carries the same
  // checked extension.
  memcpy(path, moved ? target : temporary, SHOW_PATH_SIZE);
}

// Passes its arguments on and ignores the last; the outcome shows only in show->musicPath.
void MusicExtractSink(SlideShow* show, const char* name, const uint8_t* bytes, uint32_t size, void*) {
  MusicExtract(show, name, bytes, size);
}
