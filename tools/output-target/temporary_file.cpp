/*
 * Keeps the file's path, its descriptor and its entry on the signal list in step, so that they
 * change hands and end together. Create fills them, Place moves the path and the entry on to the
 * target, and Keep or Remove empties them; an empty path means there is nothing to unlink.
 */
#include "temporary_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept { *this = std::move(other); }

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this == &other) return *this;
  Remove();
  path_ = std::move(other.path_);
  fd_ = other.fd_;
  removal_ = std::move(other.removal_);
  sideNames_ = std::move(other.sideNames_);
  sideRemovals_ = std::move(other.sideRemovals_);
  other.path_.clear();
  other.fd_ = -1;
  other.sideNames_.clear();
  other.sideRemovals_.clear();
  return *this;
}

bool TemporaryFile::Create(const std::string& final, mode_t mode) {
  Remove();
  const std::filesystem::path target(final);
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  std::string hidden = target.filename().string();
  hidden.insert(0, 1, '.');
  hidden.append(".XXXXXX");
  // Listed while it is still only a pattern: mkostemp writes the random letters into the listed
  // string itself, so for "out/a.bin" the entry "out/.a.bin.XXXXXX" turns into the real name in
  // place.
  RemovedOnSignal removal((folder / hidden).string());
  char* name = removal.name();
  if (name == nullptr) {
    errno = ENOMEM;
    return false;
  }
  const int fd = mkostemp(name, O_CLOEXEC);
  if (fd < 0) return false;
  path_ = name;
  fd_ = fd;
  removal_ = std::move(removal);
  if (fchmod(fd_, mode) != 0) {
    // The close and unlink in Remove may change errno, which the caller reads.
    const int code = errno;
    Remove();
    errno = code;
    return false;
  }
  return true;
}

int TemporaryFile::TakeFd() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool TemporaryFile::Close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  return close(fd) == 0;
}

std::string TemporaryFile::AddSideName(const char* suffix) {
  sideNames_.push_back(path_ + suffix);
  sideRemovals_.emplace_back(sideNames_.back());
  return sideNames_.back();
}

bool TemporaryFile::Place(const std::string& target, bool replace) {
  int result = replace ? rename(path_.c_str(), target.c_str())
                       : renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (result != 0 && !replace && errno == EINVAL) {
    // A file system without the no-replace rename: a link fails just as well on an existing name.
    result = link(path_.c_str(), target.c_str());
    if (result == 0) unlink(path_.c_str());
  }
  if (result != 0) return false;
  // From here on Remove and a signal act on the target, not the hidden name.
  path_ = target;
  removal_ = RemovedOnSignal(path_);
  return true;
}

// The side names go either way: they were only ever scratch.
void TemporaryFile::Keep() {
  Close();
  for (const std::string& side : sideNames_) unlink(side.c_str());
  sideRemovals_.clear();
  sideNames_.clear();
  removal_ = RemovedOnSignal();
  path_.clear();
}

void TemporaryFile::Remove() {
  Close();
  // Keep then clears the path, so a second call finds nothing to unlink.
  if (!path_.empty()) unlink(path_.c_str());
  Keep();
}

mode_t CurrentUmask() {
  // umask can be read only by setting it, so the second call puts the old value back.
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}
