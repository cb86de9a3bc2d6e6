// Music extraction. The temporary folder is shared with other users and
// their programs, so nothing is ever written there directly: each run makes
// a folder of its own inside it, under a new name (CreateDirectoryW refuses
// a name that exists, a link included, so a folder it makes is always this
// run's own, and only its owner may enter it), and creates the music file
// new inside that folder. No file of anyone else's is ever opened or
// replaced, and a second show or a second user gets a folder of its own.
// The file keeps its stored name: the media framework picks its decoder by
// the extension. Whatever fails on the way, what was made is removed again;
// at the show's end MusicRemove takes the file and the folder away.
#include "music_extract.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char SAFE_STEM[] = "vorlix-music";
constexpr size_t MAX_EXTENSION = 16;
// Folder names tried before giving up; each is taken only when nothing of
// that name exists.
constexpr int FOLDER_TRIES = 64;
// Stored names are Windows-1252 text whatever the system's own code page.
constexpr UINT STORED_NAME_CODE_PAGE = 1252;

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

size_t WideLength(const WCHAR* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// out = a + b when that fits in SHOW_PATH_SIZE with its NUL.
bool Join(WCHAR* out, const WCHAR* a, const WCHAR* b) {
  const size_t la = WideLength(a), lb = WideLength(b);
  if (la + lb >= size_t(SHOW_PATH_SIZE)) return false;
  memcpy(out, a, la * sizeof(WCHAR));
  memcpy(out + la, b, (lb + 1) * sizeof(WCHAR));
  return true;
}

// A new folder of this run's inside `temp` (which ends with its separator);
// its path, with the separator, goes to `folder`.
bool CreateOwnFolder(const WCHAR* temp, WCHAR* folder) {
  const WCHAR separator = temp[WideLength(temp) - 1];
  // Differs between processes and between runs; a name that is taken (by
  // another run, or by someone guessing) only moves on to the next.
  uint32_t value = GetTickCount() * 2654435761u ^ GetCurrentProcessId() * 40503u ^
                   uint32_t(reinterpret_cast<uintptr_t>(&value) >> 4);
  for (int attempt = 0; attempt < FOLDER_TRIES; ++attempt, value = value * 1664525u + 1013904223u) {
    char name[32];
    snprintf(name, sizeof name, "vorlix-%08lx", static_cast<unsigned long>(value));
    WCHAR wideName[32];
    size_t i = 0;
    for (; name[i] != 0; ++i) wideName[i] = WCHAR(name[i]);
    wideName[i++] = separator;
    wideName[i] = 0;
    if (!Join(folder, temp, wideName)) return false;
    folder[WideLength(folder) - 1] = 0;
    if (CreateDirectoryW(folder, nullptr)) {
      folder[WideLength(folder)] = separator;
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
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

// The file at `path`, new, holding every byte.
bool WriteNewFile(const WCHAR* path, const uint8_t* bytes, uint32_t size) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool whole = WriteAll(file, bytes, size);
  const bool closed = CloseHandle(file) != FALSE;
  if (whole && closed) return true;
  DeleteFileW(path);
  return false;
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
  WCHAR* path = show->musicPath;
  path[0] = 0;
  WCHAR temp[SHOW_PATH_SIZE];
  const DWORD length = GetTempPathW(SHOW_PATH_SIZE, temp);
  if (length == 0 || length >= DWORD(SHOW_PATH_SIZE)) return;
  char name[SHOW_MUSIC_NAME_SIZE];
  MusicSafeName(storedName, name);
  WCHAR wideName[SHOW_MUSIC_NAME_SIZE];
  if (MultiByteToWideChar(STORED_NAME_CODE_PAGE, 0, name, -1, wideName, SHOW_MUSIC_NAME_SIZE) == 0) return;
  WCHAR folder[SHOW_PATH_SIZE], target[SHOW_PATH_SIZE];
  if (!CreateOwnFolder(temp, folder)) return;
  if (!Join(target, folder, wideName) || !WriteNewFile(target, bytes, size)) {
    folder[WideLength(folder) - 1] = 0;
    RemoveDirectoryW(folder);
    return;
  }
  memcpy(path, target, sizeof target);
}

void MusicExtractSink(SlideShow* show, const char* name, const uint8_t* bytes, uint32_t size, void*) {
  MusicExtract(show, name, bytes, size);
}

void MusicRemove(WCHAR* path) {
  if (path[0] == 0) return;
  DeleteFileW(path);
  // The folder is the path up to its last separator, which is this run's
  // own folder: the file's name holds none.
  size_t end = WideLength(path);
  while (end > 0 && path[end - 1] != '\\' && path[end - 1] != '/') --end;
  if (end > 0) {
    path[end - 1] = 0;
    RemoveDirectoryW(path);
  }
  path[0] = 0;
}
