// A file written under a hidden name beside its final place (".NAME.XXXXXX"
// in the same folder, so on the same file system and the rename is atomic)
// and renamed into place only when complete. Until it is kept, the owner
// removes it when it goes out of scope, on every path out, and a signal
// that ends the tool removes it too (removed_on_signal.h).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "removed_on_signal.h"

class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() { Remove(); }
  TemporaryFile(TemporaryFile&&) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) noexcept;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Makes the hidden file beside `final` with the permissions `mode`
  // (exactly, the umask is the caller's to apply); false with errno.
  bool Create(const std::string& final, mode_t mode);
  // The open descriptor, -1 once closed or taken.
  int fd() const { return fd_; }
  // Hands the descriptor to the caller (a FILE stream, say), who closes it.
  int TakeFd();
  // False with errno when the close reports a failed write.
  bool Close();
  const std::string& path() const { return path_; }
  // A second hidden name beside the file, for a scratch file that whatever
  // writes it makes there; nothing is made, and the name is removed with it.
  std::string AddSideName(const char* suffix);
  // Renames the file to `target`, over an existing one only when `replace`
  // (without it, even a file that appeared since the caller looked stays);
  // false with errno. The file is then the one at `target`, still removed
  // with the owner until Keep: work made of several files is undone whole.
  bool Place(const std::string& target, bool replace);
  // Done: the file stays where it is.
  void Keep();
  // Closes and removes the file and its side names; nothing once kept.
  void Remove();

 private:
  std::string path_;
  int fd_ = -1;
  RemovedOnSignal removal_;
  std::vector<std::string> sideNames_;
  std::vector<RemovedOnSignal> sideRemovals_;
};

// The umask, which a file made private by mkstemp needs to look like any new file.
mode_t CurrentUmask();
