// One output per process, so the hidden file's name is kept where a signal
// handler can reach it without allocating.
#include "output_file.h"

#include <climits>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "output_target.h"

namespace {

constexpr char kSideSuffix[] = "-side";

char g_temporary[PATH_MAX];
char g_side[PATH_MAX];
std::string g_path;  // the regular file the target names, or leads to

void RemoveOnSignal(int signal) {
  if (g_temporary[0] != '\0') unlink(g_temporary);
  if (g_side[0] != '\0') unlink(g_side);
  _exit(128 + signal);
}

std::string Folder(const std::string& target) {
  size_t slash = target.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : target.substr(0, slash);
}

std::string Name(const std::string& target) {
  size_t slash = target.find_last_of('/');
  return slash == std::string::npos ? target : target.substr(slash + 1);
}

}  // namespace

bool OutputBegin(const std::string& target, std::string* temporary, std::string* error) {
  struct stat info;
  if (Name(target).empty() || (stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
    *error = target + ": is a folder, not a file name";
    return false;
  }
  if (!ResolveOutputTarget(target, &g_path, error)) return false;
  const std::string folder = Folder(g_path);
  const std::string pattern = folder + "/." + Name(g_path) + ".XXXXXX";
  if (pattern.size() + sizeof kSideSuffix >= sizeof g_temporary) {
    *error = target + ": path too long";
    return false;
  }
  strcpy(g_temporary, pattern.c_str());
  const int fd = mkstemp(g_temporary);
  if (fd < 0) {
    g_temporary[0] = '\0';
    *error = target + ": cannot create a file in " + folder + ": " + strerror(errno);
    return false;
  }
  // mkstemp makes the file private; a video is as readable as any new file.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  // Fits: the length was checked with the suffix.
  memcpy(g_side, g_temporary, strlen(g_temporary));
  memcpy(g_side + strlen(g_temporary), kSideSuffix, sizeof kSideSuffix);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, RemoveOnSignal);
  *temporary = g_temporary;
  return true;
}

std::string OutputSideFile() { return g_side; }

bool OutputCommit(const std::string& target, std::string* error) {
  if (!OutputTargetStillReplaceable(target, g_path, error)) {
    OutputDiscard();
    return false;
  }
  if (rename(g_temporary, g_path.c_str()) != 0) {
    *error = target + ": " + strerror(errno);
    OutputDiscard();
    return false;
  }
  g_temporary[0] = '\0';
  unlink(g_side);
  g_side[0] = '\0';
  return true;
}

void OutputDiscard() {
  if (g_temporary[0] != '\0') unlink(g_temporary);
  if (g_side[0] != '\0') unlink(g_side);
  g_temporary[0] = '\0';
  g_side[0] = '\0';
}
