// The module and its file: the running executable is the one module this
// process has; "gdi32.dll" is the one library that can be looked up, and it
// resolves to this platform's own drawing entry points (the view looks
// SetLayout up at run time because older systems lack it).
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/host_path.h"
#include "windows.h"

namespace {

// Any function pointer as the generic one GetProcAddress returns.
template <typename F>
FARPROC AsProc(F* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// Distinct addresses serve as the handles of the two modules.
char g_processModule;
char g_drawingModule;

HMODULE ProcessModule() { return reinterpret_cast<HMODULE>(&g_processModule); }
HMODULE DrawingModule() { return reinterpret_cast<HMODULE>(&g_drawingModule); }

constexpr DWORD kErrorModNotFound = 126;
constexpr DWORD kErrorProcNotFound = 127;
constexpr DWORD kErrorInsufficientBuffer = 122;
constexpr DWORD kErrorInvalidHandle = 6;

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// "gdi32.dll", "gdi32" or a path ending in either.
bool NamesDrawingLibrary(const char* name) {
  const char* base = name;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return SameNameIgnoringCase(base, "gdi32.dll") || SameNameIgnoringCase(base, "gdi32");
}

}  // namespace

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) return ProcessModule();
  if (NamesDrawingLibrary(moduleName)) return DrawingModule();
  SetLastError(kErrorModNotFound);
  return nullptr;
}

namespace {

#ifndef __EMSCRIPTEN__
// The program interpreter (dynamic loader) this program asks for in its
// own headers, or null for a program that names none.
int FindInterpreter(dl_phdr_info* info, size_t, void* result) {
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
    if (info->dlpi_phdr[i].p_type == PT_INTERP)
      *static_cast<const char**>(result) = reinterpret_cast<const char*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
  return 1;  // the first object is the program itself
}

bool SameFile(const char* a, const char* b) {
  struct stat first {}, second {};
  return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The loader's options that take a value, as `ld.so --help` lists them.
bool LoaderOptionTakesValue(const std::string& option) {
  for (const char* name : {"--library-path", "--inhibit-rpath", "--audit", "--preload", "--argv0",
                           "--glibc-hwcaps-prepend", "--glibc-hwcaps-mask"})
    if (option == name) return true;
  return false;
}

// The program the loader was asked to run: its first argument that is not
// one of its own options, as a full path.
std::string ProgramGivenToLoader() {
  FILE* file = fopen("/proc/self/cmdline", "rb");
  if (!file) return {};
  std::vector<std::string> arguments(1);
  for (int c; (c = fgetc(file)) != EOF;) {
    if (c == 0) arguments.emplace_back();
    else arguments.back().push_back(char(c));
  }
  fclose(file);
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.rfind("--", 0) != 0) {
      char* full = realpath(argument.c_str(), nullptr);
      if (!full) return {};
      std::string program = full;
      free(full);
      return program;
    }
    if (LoaderOptionTakesValue(argument)) ++i;
  }
  return {};
}
#endif

// The running program's file as the system names it; empty when unknown.
// Started as `ld-linux-x86-64.so.2 ./show` (the way to play a show from a
// stick whose files are not marked executable), the program the kernel ran
// is the loader, and the show is the file the loader was given.
std::string OwnFile() {
  std::string path(4096, '\0');
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || size_t(length) >= path.size()) return {};
  path.resize(size_t(length));
#ifndef __EMSCRIPTEN__  // a WebAssembly page has no dynamic loader to be started through
  const char* interpreter = nullptr;
  dl_iterate_phdr(FindInterpreter, &interpreter);
  // The link's target rather than the link itself: under a user-mode emulator
  // (qemu) only reading the link gives the emulated program.
  if (interpreter && SameFile(interpreter, path.c_str())) return ProgramGivenToLoader();
#endif
  return path;
}

// A short buffer gets as much as fits, terminated, and the full size back.
template <typename Char>
DWORD CopyName(const std::basic_string<Char>& path, Char* fileName, DWORD size) {
  if (!fileName || size == 0) {
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  if (path.size() >= size) {
    std::copy(path.data(), path.data() + size - 1, fileName);
    fileName[size - 1] = 0;
    SetLastError(kErrorInsufficientBuffer);
    return size;
  }
  std::copy(path.c_str(), path.c_str() + path.size() + 1, fileName);
  return DWORD(path.size());
}

}  // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  if (module && module != ProcessModule()) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  const std::string path = OwnFile();
  if (path.empty()) return 0;
  return CopyName(path, fileName, size);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  if (module && module != ProcessModule()) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  const std::string path = OwnFile();
  if (path.empty()) return 0;
  return CopyName(vorlix::HostPathToWide(path), fileName, size);
}

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (fileName && NamesDrawingLibrary(fileName)) return DrawingModule();
  SetLastError(kErrorModNotFound);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  // Lookup by ordinal (a small integer in place of the name) finds nothing.
  if (module == DrawingModule() && procName && reinterpret_cast<uintptr_t>(procName) > 0xFFFF) {
    FARPROC found = nullptr;
    if (std::strcmp(procName, "SetLayout") == 0) found = AsProc(&SetLayout);
    if (std::strcmp(procName, "GetLayout") == 0) found = AsProc(&GetLayout);
    if (found) return found;
  }
  SetLastError(kErrorProcNotFound);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  if (module == DrawingModule()) return TRUE;
  SetLastError(kErrorInvalidHandle);
  return FALSE;
}
