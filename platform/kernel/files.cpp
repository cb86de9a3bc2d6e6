// Files and folders: creating, writing, renaming and deleting by ANSI or
// UTF-16 name. A name is converted to the system's own on the way in, as
// every path service here does. A new file gets mode 0666 and the process's umask decides the rest,
// as for any program's files. CREATE_NEW never opens what is already there,
// a symbolic link included, so it is the safe way to make a file in a folder
// that others can write to; MoveFileExA replaces a link at the target itself,
// never the file it points to.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

#include "kernel/handles.h"
#include "kernel/host_path.h"

namespace {

std::mutex g_filesMutex;
std::unordered_map<HANDLE, int> g_files;  // handle -> descriptor

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ELOOP: return ERROR_PATH_NOT_FOUND;  // links that lead round in a circle
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case ENOTEMPTY: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_WRITE_FAULT;
  }
}

bool Fail(int error) {
  SetLastError(ErrorFromErrno(error));
  return false;
}

int Descriptor(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_filesMutex);
  auto it = g_files.find(handle);
  return it == g_files.end() ? -1 : it->second;
}

int OpenFlags(DWORD access, DWORD disposition) {
  const bool reads = access & GENERIC_READ, writes = access & GENERIC_WRITE;
  int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
  switch (disposition) {
    case CREATE_NEW: return flags | O_CREAT | O_EXCL | O_NOFOLLOW;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return flags;
    case OPEN_ALWAYS: return flags | O_CREAT;
    case TRUNCATE_EXISTING: return flags | O_TRUNC;
    default: return -1;
  }
}

}  // namespace

namespace vorlix {

HandleClose CloseFileHandle(HANDLE handle) {
  int fd = -1;
  {
    std::lock_guard<std::mutex> lock(g_filesMutex);
    auto it = g_files.find(handle);
    if (it == g_files.end()) return HandleClose::notMine;
    fd = it->second;
    g_files.erase(it);
  }
  // The descriptor is gone whatever close says; an error here (a delayed
  // write that failed) still means the file may not hold what was written.
  if (close(fd) != 0 && errno != EINTR) {
    Fail(errno);
    return HandleClose::failed;
  }
  return HandleClose::closed;
}

}  // namespace vorlix

namespace {

HANDLE CreateHostFile(const std::string& host, DWORD desiredAccess, DWORD creationDisposition) {
  const int flags = OpenFlags(desiredAccess, creationDisposition);
  if (flags < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (host.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  int fd;
  do fd = open(host.c_str(), flags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    Fail(errno);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = vorlix::NewKernelHandle();
  std::lock_guard<std::mutex> lock(g_filesMutex);
  g_files.emplace(handle, fd);
  return handle;
}

BOOL DeleteHostFile(const std::string& host) {
  if (unlink(host.c_str()) == 0) return TRUE;
  return Fail(errno);
}

// mkdir refuses a name that exists, a link included, so a folder made here
// is always new and always this process's.
BOOL CreateHostDirectory(const std::string& host) {
  if (host.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (mkdir(host.c_str(), 0700) == 0) return TRUE;
  if (errno == EEXIST) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  return Fail(errno);
}

BOOL RemoveHostDirectory(const std::string& host) {
  if (rmdir(host.c_str()) == 0) return TRUE;
  return Fail(errno == EEXIST ? ENOTEMPTY : errno);
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD, HANDLE) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return CreateHostFile(vorlix::AnsiPathToHost(fileName), desiredAccess, creationDisposition);
}

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD, HANDLE) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return CreateHostFile(vorlix::WidePathToHost(fileName), desiredAccess, creationDisposition);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  const int fd = Descriptor(file);
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (overlapped || (!buffer && bytesToWrite > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // As on Win32, a write to a file either writes everything or fails: a
  // short write is continued until the system refuses, and the refusal is
  // the result (with the count of what did get written).
  const char* bytes = static_cast<const char*>(buffer);
  DWORD done = 0;
  while (done < bytesToWrite) {
    const ssize_t n = write(fd, bytes + done, bytesToWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (bytesWritten) *bytesWritten = done;
      return Fail(n < 0 ? errno : ENOSPC);
    }
    done += DWORD(n);
  }
  if (bytesWritten) *bytesWritten = done;
  return TRUE;
}

BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
  if (!existingFileName || !newFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string from = vorlix::AnsiPathToHost(existingFileName), to = vorlix::AnsiPathToHost(newFileName);
  if (flags & MOVEFILE_REPLACE_EXISTING) {
    if (rename(from.c_str(), to.c_str()) == 0) return TRUE;
    return Fail(errno);
  }
#ifdef __EMSCRIPTEN__
  // A page's file system has no renameat2, and no other thread to race with.
  struct stat existing;
  if (lstat(to.c_str(), &existing) == 0) errno = EEXIST;
  else if (rename(from.c_str(), to.c_str()) == 0) return TRUE;
#else
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
#endif
  if (errno == EEXIST) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  return Fail(errno);
}

BOOL DeleteFileA(LPCSTR fileName) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return DeleteHostFile(vorlix::AnsiPathToHost(fileName));
}

BOOL DeleteFileW(LPCWSTR fileName) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return DeleteHostFile(vorlix::WidePathToHost(fileName));
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
  if (!pathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return CreateHostDirectory(vorlix::AnsiPathToHost(pathName));
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
  if (!pathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return CreateHostDirectory(vorlix::WidePathToHost(pathName));
}

BOOL RemoveDirectoryA(LPCSTR pathName) {
  if (!pathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return RemoveHostDirectory(vorlix::AnsiPathToHost(pathName));
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
  if (!pathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return RemoveHostDirectory(vorlix::WidePathToHost(pathName));
}

FILE* _wfopen(const WCHAR* fileName, const WCHAR* mode) {
  if (!fileName || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  // The mode is plain ASCII ("rb", "w+b", ...).
  std::string narrow;
  for (const WCHAR* p = mode; *p; ++p) {
    if (*p < 0x20 || *p > 0x7E) {
      errno = EINVAL;
      return nullptr;
    }
    narrow.push_back(char(*p));
  }
  return fopen(vorlix::WidePathToHost(fileName).c_str(), narrow.c_str());
}
