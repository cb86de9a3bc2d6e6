// O_NONBLOCK makes open() of a FIFO return at once; it is cleared again once
// fstat has shown the file to be regular, where it has no meaning anyway.
#include "input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

FILE* OpenInputFile(const std::string& path, struct stat* info, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = path + ": " + strerror(errno);
    return nullptr;
  }
  struct stat status;
  // Asks about the open descriptor, not the path, so the file checked is the one that will be read
  // even if the path is replaced meanwhile.
  if (fstat(fd, &status) != 0) {
    *error = path + ": " + strerror(errno);
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    *error = path + ": " + (S_ISDIR(status.st_mode) ? "is a folder" : "not a regular file");
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // On success the FILE owns the descriptor and fclose closes both; on failure it is still ours to
  // close.
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    *error = path + ": " + strerror(errno);
    close(fd);
    return nullptr;
  }
  if (info != nullptr) *info = status;
  return file;
}

bool ReadInputFile(const std::string& path, std::vector<uint8_t>* bytes, struct stat* info, std::string* error) {
  struct stat status;
  FILE* file = OpenInputFile(path, &status, error);
  if (file == nullptr) return false;
  bytes->resize(static_cast<size_t>(status.st_size));
  size_t got = fread(bytes->data(), 1, bytes->size(), file);
  // Tries one byte past the expected size. A file of 100 bytes that grew still gives 100 to fread
  // but a byte here; one that shrank gives fread fewer. An empty file passes with an empty vector.
  bool more = getc(file) != EOF;
  bool failed = ferror(file) != 0;
  // Saved at once, since fclose may overwrite errno.
  int code = errno;
  fclose(file);
  if (failed) {
    *error = path + ": " + strerror(code);
    return false;
  }
  if (got != bytes->size() || more) {
    *error = path + ": changed while it was read";
    return false;
  }
  if (info != nullptr) *info = status;
  return true;
}

bool IdentityOf(const std::string& path, FileIdentity* identity) {
  struct stat status;
  // On failure `identity` keeps what it held before.
  if (stat(path.c_str(), &status) != 0) return false;
  identity->device = status.st_dev;
  identity->inode = status.st_ino;
  return true;
}
