// A private folder for one test: made new (mkdtemp, mode 0700) inside the
// system's temporary folder and removed with everything in it when the
// object goes, so that tests running at the same time, or a second run of
// the suite, never read or replace each other's files.
#pragma once

#include <string>

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The folder is left in place, for a failure's pictures to be looked at.
  void keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};
