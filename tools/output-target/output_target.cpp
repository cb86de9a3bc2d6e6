// lstat, not stat: a link is judged by what it leads to only once it has been
// followed to its end with realpath, so the rename lands on that file and
// never on the link itself.
#include "output_target.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string Refusal(const std::string& target, const char* kind) {
  return target + ": is " + std::string(kind) + ", not a regular file; only a regular file is replaced";
}

}  // namespace

bool ResolveOutputTarget(const std::string& target, std::string* path, std::string* error) {
  struct stat info;
  // Nothing there (or a folder on the way is missing: creating the file says so).
  if (lstat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
    *path = target;
    return true;
  }
  if (!S_ISLNK(info.st_mode)) {
    *error = Refusal(target, KindOf(info.st_mode));
    return false;
  }
  char resolved[PATH_MAX];
  if (realpath(target.c_str(), resolved) == nullptr) {
    *error = target + ": is a symbolic link that leads to nothing (" + strerror(errno) +
             "); only a regular file is replaced";
    return false;
  }
  if (stat(resolved, &info) != 0) {
    *error = target + ": " + strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *error = target + ": is a symbolic link to " + resolved + ", which is " + KindOf(info.st_mode) +
             ", not a regular file; only a regular file is replaced";
    return false;
  }
  *path = resolved;
  return true;
}

bool OutputTargetStillReplaceable(const std::string& target, const std::string& path, std::string* error) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return true;
  *error = path == target ? Refusal(target, S_ISLNK(info.st_mode) ? "now a symbolic link" : KindOf(info.st_mode))
                          : target + ": leads to " + path + ", which is now " +
                                (S_ISLNK(info.st_mode) ? "a symbolic link" : KindOf(info.st_mode)) +
                                ", not a regular file; only a regular file is replaced";
  return false;
}
